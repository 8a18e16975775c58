#pragma once
// upraiser: starts one program with raised rights and ends without waiting for it.
#include <QStringList>

namespace folioman::tools {

// arguments are the command line without the program's own name. The first one names the
// program to start; it is handed on as one argument and never given to a shell, and nothing
// else is passed on. Answers the exit code: 0 when there was nothing to start or it started,
// 1 when it could not be started (the reason has been shown in a message box).
int runUpraiser(const QStringList &arguments);

} // namespace folioman::tools
