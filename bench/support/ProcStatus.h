#pragma once
// A figure of a process's /proc status in MiB ("VmRSS", "VmHWM"): of this process by default.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace folioman::bench {

inline double statusMiB(const char *key, qint64 pid = 0)
{
    QFile f(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

} // namespace folioman::bench
