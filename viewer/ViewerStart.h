#pragma once
// The viewer's program body: command line, hand-over to a running viewer, registration.
#include <QStringList>

#include <memory>

class QApplication;

namespace folioman::win { class SingleInstance; }

namespace folioman::viewer {

class TfmMain;

// What a start leaves running: the instance that later viewers hand their files to and the
// main window, or neither when the program ends at once (with exitCode).
struct ViewerSession
{
    ViewerSession();
    ~ViewerSession();
    std::unique_ptr<win::SingleInstance> instance;
    std::unique_ptr<TfmMain> main;
    int exitCode = 0;
};

// Everything a start does before the message loop (argument 0 is the program).
std::unique_ptr<ViewerSession> StartViewer(const QStringList &arguments);

// StartViewer and then the message loop. Answers the exit code.
int RunViewer(QApplication &app, const QStringList &arguments);

} // namespace folioman::viewer
