#pragma once
// Whether the database server is still running, as the shutdown watcher asks it.
#include <QList>
#include <QString>

namespace folioman::tools {

// The environment variable that narrows the watch to one state folder.
inline constexpr char WatchScopeVariable[] = "FOLIOMAN_PULSEWATCH_SCOPE";

// The processes named name that run with the state folder home (their FOLIOMAN_HOME, or
// their program folder when it is not set). A process whose environment cannot be read
// counts, so that nothing is overlooked.
QList<qint64> processesOfHome(const QString &name, const QString &home);

// Whether a process named vaultkeeper runs. Every such process on the machine counts,
// unless FOLIOMAN_PULSEWATCH_SCOPE is "home": then only those of this state folder, which
// lets several installations (or test runs) on one machine each watch their own server.
bool serverRunning();

} // namespace folioman::tools
