#include "Installer.h"

#include "Registry.h"
#include "Uninstaller.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace folioman::tools {

QStringList installedPrograms()
{
    return {QStringLiteral("folioman"), QStringLiteral("vaultkeeper"), QStringLiteral("pulsewatch"),
            QStringLiteral("upraiser"), QStringLiteral("UnInstall")};
}

QStringList installedFolders()
{
    return {QStringLiteral("plugin"), QStringLiteral("share")};
}

namespace {

InstallResult failed(const QString &why)
{
    InstallResult r;
    r.error = why;
    return r;
}

bool copyReplacing(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

InstallResult install(const QString &source, const QString &target)
{
    if (!QDir::isAbsolutePath(target))
        return failed(QStringLiteral("安装目录必须是绝对路径: %1").arg(target));
    const QString root = QDir::cleanPath(target);
    const QDir from(source);
    if (QDir::cleanPath(from.absolutePath()) == root)
        return failed(QStringLiteral("安装目录不能是程序目录: %1").arg(target));
    if (!QDir().mkpath(root))
        return failed(QStringLiteral("无法创建安装目录: %1").arg(target));

    // Paths below the program folder, in the order they are written to the list: a folder
    // before what it holds.
    QStringList names;
    for (const QString &program : installedPrograms())
        if (QFileInfo(from.filePath(program)).isFile())
            names << program;
    for (const QString &folder : installedFolders()) {
        if (!QFileInfo(from.filePath(folder)).isDir())
            continue;
        names << folder + u'/';
        QStringList below;
        QDirIterator it(from.filePath(folder), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.isSymLink())
                continue;
            below << from.relativeFilePath(info.filePath()) + (info.isDir() ? QStringLiteral("/") : QString());
        }
        below.sort(); // "a/" sorts before "a/b"
        names << below;
    }

    InstallResult result;
    QStringList lines{root + u'/'};
    for (const QString &name : std::as_const(names)) {
        const QString to = root + u'/' + name;
        if (name.endsWith(u'/')) {
            if (!QDir().mkpath(to))
                return failed(QStringLiteral("无法创建目录: %1").arg(to));
        } else {
            if (!copyReplacing(from.filePath(name), to))
                return failed(QStringLiteral("无法复制文件: %1").arg(to));
            result.files << to;
        }
        lines << to;
    }
    const QString logPath = root + u'/' + QString::fromLatin1(SetupLogName);
    lines << logPath;
    QSaveFile log(logPath);
    if (!log.open(QIODevice::WriteOnly) || log.write(lines.join(u'\n').toUtf8() + '\n') < 0
        || !log.commit())
        return failed(QStringLiteral("无法写入文件: %1").arg(logPath));
    result.files << logPath;

    // The installed programs keep their state (and so the registry) in their own folder
    // unless FOLIOMAN_HOME points elsewhere.
    if (qEnvironmentVariableIsEmpty("FOLIOMAN_HOME"))
        qputenv("FOLIOMAN_HOME", QFile::encodeName(root));
    win::TRegistry reg;
    reg.setRootKey(win::RootKey::LocalMachine);
    if (!reg.OpenKey(QString::fromLatin1(UninstallParentKey) + QString::fromLatin1(UninstallKeyName), true))
        return failed(QStringLiteral("无法写入卸载信息"));
    reg.WriteString(QString::fromLatin1(InstallLocationValue), root + u'/');
    reg.WriteString(QStringLiteral("DisplayName"), QStringLiteral("典藏档案管理系统"));
    reg.WriteString(QStringLiteral("UninstallString"), root + QStringLiteral("/UnInstall"));
    reg.CloseKey();
    result.ok = true;
    return result;
}

} // namespace folioman::tools
