#pragma once
// Reaches each page of the console in the real server window the way a user does: the
// server program started on the database of FOLIOMAN_HOME, the administrator logged in
// through the login frame, tools opened from the menu into tabs and their sub-frames opened
// from their buttons. Used by the layout tests and by the program the screenshots are taken of.
#include "VaultServer.h"
#include "fmVaultShare.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>


namespace folioman::test {

class ConsolePages
{
public:
    // Every page open() knows, in the order a user meets them.
    static QStringList pageNames();

    bool start(QString *error);
    void stop();
    folioman::server::TfmVaultShare *window() const { return m_window; }

    // Opens the page and answers the widget that shows it (a frame of the page area, a
    // sub-frame or the confirmation frame); null with *error set when it cannot be reached.
    QWidget *open(const QString &page, QString *error);

private:
    bool logIn(QString *error);
    QWidget *openTool(int button, QString *error);

    folioman::server::TVaultServer m_program;
    QPointer<folioman::server::TfmVaultShare> m_window;
    bool m_started = false;
};

} // namespace folioman::test
