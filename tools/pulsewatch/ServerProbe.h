#pragma once
// Whether the database server is still running, as the shutdown watcher asks it.
#include "Process.h"

#include <QList>
#include <QString>

namespace folioman::tools {

// The environment variable that narrows the watch to one state folder.
inline constexpr const char *WatchScopeVariable = folioman::win::ShutdownWatchScopeVariable;

// The processes named name that run with the state folder home (win::ProcessIdsOfHome).
inline QList<qint64> processesOfHome(const QString &name, const QString &home)
{
    return folioman::win::ProcessIdsOfHome(name, home);
}

// Whether a process named vaultkeeper runs. Every such process on the machine counts,
// unless FOLIOMAN_PULSEWATCH_SCOPE is "home": then only those of this state folder, which
// lets several installations (or test runs) on one machine each watch their own server.
bool serverRunning();

} // namespace folioman::tools
