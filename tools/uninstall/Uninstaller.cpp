#include "Uninstaller.h"

#include "Error.h"
#include "Registry.h"
#include "Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace folioman::tools {

namespace {

const QString Failed = QStringLiteral("操作失败");

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

UninstallOutcome refused()
{
    UninstallOutcome outcome;
    outcome.result = UninstallOutcome::Refused;
    outcome.message = Failed;
    return outcome;
}

// The program that runs the script: the shell itself, so that the script needs no execute
// right (the folder may be mounted without it). The path is quoted for the splitting of
// RunHidden, where a quote inside quotes is written three times.
QString scriptCommandLine(const QString &script)
{
    QString quoted = script;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\"\""));
    return QStringLiteral("/bin/sh \"") + quoted + u'"';
}

} // namespace

QList<SetupLogEntry> parseSetupLog(const QByteArray &bytes)
{
    QList<SetupLogEntry> entries;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString path = QString::fromUtf8(line);
        if (path.trimmed().isEmpty())
            continue;
        entries.append({path, path.endsWith(u'/')});
    }
    return entries;
}

bool insideInstallation(const QString &root, const QString &path, bool folder)
{
    if (!QDir::isAbsolutePath(root) || !QDir::isAbsolutePath(path))
        return false;
    const QString base = QDir::cleanPath(root);
    const QString target = QDir::cleanPath(path);
    if (target == base)
        return folder;
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    if (!target.startsWith(prefix))
        return false;
    // Every step below root must be a real folder or file, not a link.
    QString walked = base;
    const QStringList steps = target.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts);
    for (const QString &step : steps) {
        walked = walked.endsWith(u'/') ? walked + step : walked + u'/' + step;
        if (QFileInfo(walked).isSymLink())
            return false;
    }
    return true;
}

QString shellQuoted(const QString &word)
{
    QString quoted = word;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString removalScript(const QStringList &folders)
{
    QStringList ordered;
    for (const QString &folder : folders)
        ordered << withoutTrailingSlash(QDir::cleanPath(folder));
    std::stable_sort(ordered.begin(), ordered.end(), [](const QString &a, const QString &b) {
        return a.count(u'/') > b.count(u'/');
    });
    QString text = QStringLiteral("#!/bin/sh\nset -x\nrm -f -- \"$0\"\n");
    for (const QString &folder : std::as_const(ordered))
        text += QStringLiteral("rmdir -- ") + shellQuoted(folder) + u'\n';
    return text;
}

UninstallOutcome Uninstaller::run()
{
    win::TRegistry reg;
    reg.setRootKey(win::RootKey::LocalMachine);
    const QString key = QString::fromLatin1(UninstallParentKey) + QString::fromLatin1(UninstallKeyName);
    if (!reg.OpenKeyReadOnly(key))
        return refused();
    const QString location = reg.ReadString(QString::fromLatin1(InstallLocationValue));
    reg.CloseKey();

    // Without a readable installation folder there is nothing to go by: an empty location
    // must not turn into the current folder, where a script of anybody's could lie.
    const QFileInfo folderInfo(location);
    if (location.isEmpty() || !QDir::isAbsolutePath(location) || !folderInfo.isDir()
        || !folderInfo.isReadable() || !folderInfo.isExecutable())
        return refused();
    const QString root = withoutTrailingSlash(QDir::cleanPath(location));
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';

    QFile log(prefix + QString::fromLatin1(SetupLogName));
    if (!log.open(QIODevice::ReadOnly))
        return refused();
    const QList<SetupLogEntry> entries = parseSetupLog(log.readAll());
    log.close();

    UninstallOutcome outcome;
    QStringList folders;
    if (began)
        began(int(entries.size()));
    for (const SetupLogEntry &entry : entries) {
        if (!insideInstallation(root, entry.path, entry.folder)) {
            outcome.leftAlone << entry.path;
        } else if (entry.folder) {
            folders << entry.path;
        } else {
            const QFileInfo info(entry.path);
            if (info.exists() && !info.isFile()) {
                outcome.leftAlone << entry.path;
            } else if (info.exists()) {
                // One that cannot be removed now is passed over; it is counted below.
                if (removeFile ? removeFile(entry.path) : QFile::remove(entry.path))
                    outcome.removed << entry.path;
                else
                    outcome.remaining << entry.path;
            }
        }
        if (stepped)
            stepped();
    }

    // The key tells that the suite is installed: it goes only once its files have.
    if (!outcome.remaining.isEmpty()) {
        outcome.result = UninstallOutcome::FilesLeft;
        outcome.message = Failed;
        return outcome;
    }

    outcome.scriptPath = prefix + QString::fromLatin1(SetupScriptName);
    QSaveFile script(outcome.scriptPath);
    const bool written = script.open(QIODevice::WriteOnly)
                         && script.write(removalScript(folders).toUtf8()) >= 0 && script.commit();
    if (written)
        QFile::setPermissions(outcome.scriptPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    reg.OpenKey(QString::fromLatin1(UninstallParentKey), true);
    reg.DeleteKey(QString::fromLatin1(UninstallKeyName));
    reg.CloseKey();

    try {
        if (!written)
            throw Error(QStringLiteral("重启时出错"));
        win::RunHidden(scriptCommandLine(outcome.scriptPath), false);
    } catch (const Error &e) {
        outcome.result = UninstallOutcome::StartFailed;
        outcome.message = e.text();
        return outcome;
    }
    outcome.result = UninstallOutcome::Done;
    return outcome;
}

} // namespace folioman::tools
