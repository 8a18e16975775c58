#pragma once
// The client's application object: an error that an event handler let through is shown in
// the application's error box with the application title, as the window programs show theirs,
// instead of ending the program.
#include <QApplication>

namespace folioman::client {

class TClientApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace folioman::client
