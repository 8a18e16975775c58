#pragma once
// The logon window: offers the remembered accounts, fills in a remembered password, opens the
// connection to the database server (which starts it when needed), calls the server's Login
// and keeps the account set and the user record for the run.
#include "SkinForm.h"

#include <functional>
#include <memory>

namespace Ui { class TfmLogon; }

class QCheckBox;
class QLabel;

namespace folioman::kit { class TButtonEdit; class TLiBox; class TPNGButton; }

namespace folioman::client {

class TfmLogon : public folioman::kit::TSkinForm
{
    Q_OBJECT
public:
    explicit TfmLogon(QWidget *parent = nullptr);
    ~TfmLogon() override;

    // Whether the window closed with a successful logon.
    bool accepted() const { return m_accepted; }

    // The logon button's work (also pressed by Enter in the password edit).
    void btLoginClick();

    // Whether Caps Lock is on as far as the typed letters tell.
    bool capsLockOn() const { return m_capsLock; }

    // Keeps what 记住 asks for after a logon: the account in the settings file, the password
    // in the desktop's keyring; without 记住 both are forgotten.
    void rememberLogon() const;

signals:
    void finished(bool accepted);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The form's own widgets; tests find them by objectName.
    QWidget *Panel1;
    folioman::kit::TButtonEdit *edtUser;
    folioman::kit::TButtonEdit *editPW;
    QCheckBox *CheckBox1;
    folioman::kit::TPNGButton *btLogin;
    folioman::kit::TLiBox *ListBox1;
    QLabel *Label0;

    void loadSettings();
    void accountChanged(const QString &text);
    void showAccountList();
    void pickAccount(int row);
    void showCapsState();

    std::unique_ptr<Ui::TfmLogon> m_ui;
    bool m_accepted = false;
    bool m_capsLock = false;
    bool m_settingsExisted = false;
};

// Shows the logon window modally and answers whether the logon succeeded; on success the
// settings file remembers the account (and the keyring the password) when 记住 is ticked, and
// forgets every remembered account when it is not. Answers false at once while a logon
// window is already open.
bool ExecuteLogon();

// What the user is told, once, when 记住 finds no desktop keyring to keep the password in.
inline const QString NoKeyringText =
    QStringLiteral("这台电脑的桌面没有可用的密码保管服务，密码无法记住；下次登录时只填好用户名。");

// Whether the shutdown watcher of the last server run is still running: a process named
// "pulsewatch" anywhere on this machine. Tests that are not about it install an answer of
// their own (an empty function restores the process list).
using WatcherProbe = std::function<bool()>;
void setShutdownWatcherProbe(WatcherProbe probe);
bool ShutdownWatcherRunning();

// The password remembered for an account: from the keyring, or a scrambled value an older
// client left in the settings file, which is read once, moved to the keyring when one
// answers, and erased from the file.
QString RememberedPassword(const QString &account);

} // namespace folioman::client
