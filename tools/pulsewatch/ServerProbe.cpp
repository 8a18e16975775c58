#include "ServerProbe.h"

#include "Paths.h"
#include "Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace folioman::tools {

namespace {

QString cleanFolder(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

} // namespace

QList<qint64> processesOfHome(const QString &name, const QString &home)
{
    const QString wanted = cleanFolder(home);
    QList<qint64> ids;
    for (qint64 pid : win::ProcessIds(name)) {
        bool found = false;
        QString theirs = win::ProcessEnvironmentValue(pid, QStringLiteral("FOLIOMAN_HOME"), &found);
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

bool serverRunning()
{
    const QString server = QStringLiteral("vaultkeeper");
    if (qEnvironmentVariable(WatchScopeVariable) == QLatin1String("home"))
        return !processesOfHome(server, win::stateDir()).isEmpty();
    return win::ProcessRunning(server);
}

} // namespace folioman::tools
