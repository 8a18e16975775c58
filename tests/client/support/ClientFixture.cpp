#include "ClientFixture.h"

#include "ClientGlobals.h"
#include "ClientSettings.h"
#include "Paths.h"
#include "PasswordVault.h"
#include "cDM.h"
#include "fmLogon.h"
#include "fmMain.h"
#include "fmShowTop.h"

#include <QProcess>
#include <QTest>

namespace folioman::test {

using namespace folioman::client;

ClientFixture::ClientFixture() = default;
ClientFixture::~ClientFixture() = default;

void ClientFixture::start()
{
    ResetGlobals();
    setPasswordVault(&vault);
    folioman::kit::setToastObserver([this](const QString &text, int time) { toasts.append({text, time}); });
    SetBuiltInSettings();
    DeriveSkinColors();
    // The process list is the whole machine's: a watcher that another program's tests
    // started must not turn these logons away.
    setShutdownWatcherProbe([] { return false; });
    m_dm = std::make_unique<TcDM>();
    cDM = m_dm.get();
}

bool ClientFixture::logOnToServer(const QString &callerId)
{
    if (QProcess::execute(folioman::win::programPath(QStringLiteral("vaultkeeper")), {QStringLiteral("/regserver")}) != 0)
        return false;
    Globals().SettingsFile = iniPath();
    cDM->DCOMCon.setActivationTimeout(120000);
    cDM->OpenConnection();
    return cDM->Login(callerId, QStringLiteral("admin"), QStringLiteral("908172")) == 1;
}

void ClientFixture::stop()
{
    if (cDM == m_dm.get())
        cDM = nullptr;
    m_dm.reset();
    folioman::kit::setToastObserver({});
    setPasswordVault(nullptr);
    setShutdownWatcherProbe({});
    ResetGlobals();
}

QString ClientFixture::iniPath()
{
    return folioman::win::statePath(QStringLiteral("folioman.ini"));
}

std::unique_ptr<folioman::client::TfmMain> ShowMainWindow(int width, int height)
{
    auto main = std::make_unique<folioman::client::TfmMain>();
    main->resize(width, height);
    main->show();
    if (!QTest::qWaitForWindowExposed(main.get())) {
        QTest::qFail("the main window was never shown", __FILE__, __LINE__);
        return nullptr;
    }
    return main;
}

} // namespace folioman::test
