#include "VaultShareConsole.h"

#include "ConsoleHost.h"
#include "fmVaultShare.h"
#include "frAccount.h"
#include "frLogin.h"
#include "frMenu.h"

#include <QPointer>

namespace folioman::console {
using namespace folioman::kit;
using namespace folioman::server;

namespace {

class VaultShareHost : public TConsoleHost
{
public:
    explicit VaultShareHost(TfmVaultShare *window) : m_window(window) {}

    mysql::Connection *MyConnection() override { return m_window ? m_window->MyConnection() : nullptr; }
    void ShowConfirm(const QString &text, std::function<void(int)> callback, QWidget *caller) override
    {
        if (m_window)
            m_window->ShowConfirm(text, std::move(callback), caller);
    }
    void ShowAdminMenu() override
    {
        if (m_window)
            m_window->ShowAdminMenu();
    }
    TIceTabSet *tabSet() override { return m_window ? m_window->IceTabSet1 : nullptr; }
    QWidget *pageArea() override { return m_window ? m_window->Panel1 : nullptr; }
    TfmVaultShare *window() const { return m_window; }

private:
    QPointer<TfmVaultShare> m_window;
};

std::unique_ptr<VaultShareHost> g_host;

} // namespace

void installIntoVaultShare()
{
    TfmVaultShare::setLoginFrameFactory([](TfmVaultShare *window, QWidget *parent) -> QWidget * {
        if (!g_host || g_host->window() != window) {
            g_host = std::make_unique<VaultShareHost>(window);
            setConsoleHost(g_host.get());
        }
        return new TfrLogin(parent);
    });
    TfmVaultShare::setMenuFrameFactory([](TfmVaultShare *, QWidget *parent) -> QWidget * { return new TfrMenu(parent); });
}

} // namespace folioman::console
