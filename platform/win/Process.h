#pragma once
// The process list: whether a program of a given name is running on this machine.
#include <QList>
#include <QString>

namespace folioman::win {

// The name a process is known by for comparison: the base name, lower case, without a
// trailing ".exe" ("C:\bin\PulseWatch.EXE" -> "pulsewatch").
QString normalizedProcessName(const QString &name);

// True when a running process has this executable name. Both the kernel's short name
// (/proc/<pid>/comm, cut at 15 characters) and the base name of argv[0] are compared, without
// regard to case and without a trailing ".exe".
// Processes that have ended but are not yet collected by their parent do not count.
bool ProcessRunning(const QString &exeName);

// The ids of the running processes that ProcessRunning would count for this name.
QList<qint64> ProcessIds(const QString &exeName);

// A variable of the environment the process was started with. found (when given) tells
// whether the environment could be read and held the variable; a process of another user
// cannot be read.
QString ProcessEnvironmentValue(qint64 pid, const QString &name, bool *found = nullptr);

// The processes named exeName that run with the state folder home (their FOLIOMAN_HOME, or
// their program folder when it is not set). A process whose environment cannot be read
// counts, so that nothing is overlooked.
QList<qint64> ProcessIdsOfHome(const QString &exeName, const QString &home);

// The environment variable that narrows the shutdown watch to one state folder: set to "home",
// the watcher waits only for the servers of its state folder and the client's logon only for
// the watchers of its own, so that several installations (or test runs) on one machine each
// mind their own server. Unset, every such process on the machine counts.
inline constexpr char ShutdownWatchScopeVariable[] = "FOLIOMAN_PULSEWATCH_SCOPE";
bool ShutdownWatchScopedToHome();

} // namespace folioman::win
