#pragma once
// What a client test without a main window sets up before its first case: a fresh run's
// program-wide values, the in-memory password vault, the toasts collected instead of shown, the
// built-in settings and skin colours, a shutdown-watcher probe that ignores the machine's other
// programs, and the client data module cDM.
#include "VaultStub.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace folioman::client { class TcDM; class TfmMain; }

namespace folioman::test {

class ClientFixture
{
public:
    ClientFixture();
    ~ClientFixture();

    VaultStub vault;
    QList<QPair<QString, int>> toasts; // text and time of every toast, in order

    // Installs everything above; call from initTestCase.
    void start();
    // Registers the real vaultkeeper of the program folder and logs cDM on to it as admin, with
    // the settings file of this run's state folder; call after start(). Answers whether both
    // worked. The first start creates the database, so the activation may take a while.
    bool logOnToServer(const QString &callerId);
    // Removes the hooks again and drops cDM; call from cleanupTestCase.
    void stop();

    // The client's settings file in this run's state folder.
    static QString iniPath();

private:
    std::unique_ptr<folioman::client::TcDM> m_dm;
};

// The real main window at width × height, shown and exposed; null, with the test failed, when
// the window system never shows it.
std::unique_ptr<folioman::client::TfmMain> ShowMainWindow(int width, int height);

} // namespace folioman::test
