#pragma once
// The viewer's program body: command line, hand-over to a running viewer, registration.
#include <QStringList>

class QApplication;

namespace folioman::viewer {

// Runs the viewer with its arguments (argument 0 is the program). Answers the exit code.
int RunViewer(QApplication &app, const QStringList &arguments);

} // namespace folioman::viewer
