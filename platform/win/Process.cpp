#include "Process.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace folioman::win {

namespace {

QString cleanFolder(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

QByteArray readProcFile(const QString &path, qint64 maxSize)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(maxSize);
}

} // namespace

QString normalizedProcessName(const QString &name)
{
    QString base = name.trimmed();
    const qsizetype cut = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u'\\'));
    if (cut >= 0)
        base = base.mid(cut + 1);
    base = base.toLower();
    if (base.endsWith(QLatin1String(".exe")))
        base.chop(4);
    return base;
}

namespace {

// Whether the process of /proc/<pid> (dir) has ended but is not collected yet.
bool hasEnded(const QString &dir)
{
    // The state follows the name in parentheses, which may itself hold blanks and ")".
    const QByteArray stat = readProcFile(dir + QStringLiteral("/stat"), 512);
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return true;
    const char state = stat.at(close + 2);
    return state == 'Z' || state == 'X';
}

bool isNamed(const QString &dir, const QString &wanted)
{
    const QString comm = QString::fromUtf8(readProcFile(dir + QStringLiteral("/comm"), 64)).trimmed();
    if (!comm.isEmpty() && normalizedProcessName(comm) == wanted)
        return true;
    // comm holds only the first 15 bytes of the name; argv[0] holds all of it.
    const QByteArray cmdline = readProcFile(dir + QStringLiteral("/cmdline"), 4096);
    const QByteArray argv0 = cmdline.left(cmdline.indexOf('\0'));
    return !argv0.isEmpty() && normalizedProcessName(QString::fromUtf8(argv0)) == wanted;
}

// Whether /proc/<pid> (dir) is a live process named wanted. The name is asked first: few
// processes have it, so the state is read for few.
bool isLiveNamed(const QString &dir, const QString &wanted)
{
    return isNamed(dir, wanted) && !hasEnded(dir);
}

// Calls found(pid) for every live process named exeName until it answers false.
template<typename Found>
void forEachProcess(const QString &exeName, Found found)
{
    const QString wanted = normalizedProcessName(exeName);
    if (wanted.isEmpty())
        return;
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (numeric && isLiveNamed(QStringLiteral("/proc/") + entry, wanted) && !found(pid))
            return;
    }
}

} // namespace

bool ProcessRunning(const QString &exeName)
{
    bool running = false;
    forEachProcess(exeName, [&running](qint64) {
        running = true;
        return false;
    });
    return running;
}

QList<qint64> ProcessIds(const QString &exeName)
{
    QList<qint64> ids;
    forEachProcess(exeName, [&ids](qint64 pid) {
        ids.append(pid);
        return true;
    });
    return ids;
}

QString ProcessEnvironmentValue(qint64 pid, const QString &name, bool *found)
{
    if (found)
        *found = false;
    const QByteArray environ = readProcFile(QStringLiteral("/proc/%1/environ").arg(pid), 1 << 20);
    const QByteArray prefix = name.toUtf8() + '=';
    for (const QByteArray &entry : environ.split('\0')) {
        if (entry.startsWith(prefix)) {
            if (found)
                *found = true;
            return QString::fromUtf8(entry.mid(prefix.size()));
        }
    }
    return {};
}

QList<qint64> ProcessIdsOfHome(const QString &exeName, const QString &home)
{
    const QString wanted = cleanFolder(home);
    QList<qint64> ids;
    for (qint64 pid : ProcessIds(exeName)) {
        bool found = false;
        QString theirs = ProcessEnvironmentValue(pid, QStringLiteral("FOLIOMAN_HOME"), &found);
        if (!found || theirs.isEmpty()) {
            const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
            if (exe.isEmpty()) { // not ours to read: assume it is the one
                ids.append(pid);
                continue;
            }
            theirs = QFileInfo(exe).absolutePath();
        }
        if (cleanFolder(theirs) == wanted)
            ids.append(pid);
    }
    return ids;
}

bool ShutdownWatchScopedToHome()
{
    return qEnvironmentVariable(ShutdownWatchScopeVariable) == QLatin1String("home");
}

} // namespace folioman::win
