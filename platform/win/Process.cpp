#include "Process.h"

#include <QDir>
#include <QFile>

namespace folioman::win {

namespace {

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

bool ProcessRunning(const QString &exeName)
{
    const QString wanted = normalizedProcessName(exeName);
    if (wanted.isEmpty())
        return false;
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : entries) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString dir = QStringLiteral("/proc/") + pid;
        const QString comm = QString::fromUtf8(readProcFile(dir + QStringLiteral("/comm"), 64)).trimmed();
        if (!comm.isEmpty() && normalizedProcessName(comm) == wanted)
            return true;
        // comm holds only the first 15 bytes of the name; argv[0] holds all of it.
        const QByteArray cmdline = readProcFile(dir + QStringLiteral("/cmdline"), 4096);
        const QByteArray argv0 = cmdline.left(cmdline.indexOf('\0'));
        if (!argv0.isEmpty() && normalizedProcessName(QString::fromUtf8(argv0)) == wanted)
            return true;
    }
    return false;
}

} // namespace folioman::win
