#pragma once
// The process list: whether a program of a given name is running on this machine.
#include <QString>

namespace folioman::win {

// The name a process is known by for comparison: the base name, lower case, without a
// trailing ".exe" ("C:\bin\PulseWatch.EXE" -> "pulsewatch").
QString normalizedProcessName(const QString &name);

// True when a running process has this executable name. Both the kernel's short name
// (/proc/<pid>/comm, cut at 15 characters) and the base name of argv[0] are compared, without
// regard to case and without a trailing ".exe".
bool ProcessRunning(const QString &exeName);

} // namespace folioman::win
