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

} // namespace folioman::win
