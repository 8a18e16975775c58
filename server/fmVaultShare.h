#pragma once
// The server program's administration window: a skinned window with the tab strip of the
// console pages over the page area, the confirmation overlay, and the tray icon with its menu.
// It starts the database when it is created and holds the main thread's connection.
// Closing or minimising only hides it; the program ends through "退出程序".
#include "SkinForm.h"
#include "frConfirm.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
namespace folioman::mysql { class Connection; }
namespace Ui { class TfmVaultShare; }

namespace folioman::kit { class TIceTab; class TIceTabSet; class TTransPnl; }

namespace folioman::server {

class TfmVaultShare : public folioman::kit::TSkinForm
{
    Q_OBJECT
public:
    // The console's frames come from the administration console; until it installs its own,
    // plain placeholder frames stand in. A factory builds the frame inside parent.
    using FrameFactory = std::function<QWidget *(TfmVaultShare *window, QWidget *parent)>;
    static void setLoginFrameFactory(FrameFactory factory);
    static void setMenuFrameFactory(FrameFactory factory);
    // Starts the shutdown watcher when the window goes; a test installs a recorder.
    using WatcherStarter = std::function<void()>;
    static void setWatcherStarter(WatcherStarter starter);
    static void startShutdownWatcher(); // "pulsewatch" of the program folder, when it exists

    explicit TfmVaultShare(QWidget *parent = nullptr);
    ~TfmVaultShare() override;

    folioman::kit::TIceTabSet *IceTabSet1;
    QFrame *Panel1;
    folioman::kit::TTransPnl *TransPnl1;
    QFrame *Panel0;
    QSystemTrayIcon *TrayIcon1 = nullptr; // none where the desktop has no notification area
    QMenu *PopupMenu2;
    QAction *mishow;
    QAction *N3;
    QAction *N2;
    QAction *miClose;

    // The main thread's connection (console pages); null when the database could not start.
    folioman::mysql::Connection *MyConnection() const { return m_connection.get(); }
    QString databaseError() const { return m_databaseError; }
    void CloseConnection();

    QWidget *loginFrame() const { return m_frLogin; }
    QWidget *menuFrame() const { return m_frMenu; }
    folioman::kit::TfrConfirm *confirmFrame() const { return m_frConfirm; }

    // The tray icon with the application's icon and its balloon ("嵌入式数据库") for msecs.
    void ShowTrayIcon(int balloonMsecs);

    using ConfirmCallback = std::function<void(int tag)>;
    void ShowConfirm(const QString &text, ConfirmCallback callback, QWidget *caller);
    void ConfirmDone(int tag);

    void ShowAdminMenu();
    void IceTabSet1TabActive(folioman::kit::TIceTabSet *sender, folioman::kit::TIceTab *tab);
    void IceTabSet1NewButtonClick(folioman::kit::TIceTabSet *sender);
    void IceTabSet1TabClose(folioman::kit::TIceTabSet *sender, folioman::kit::TIceTab *tab);
    void mishowClick();
    void miCloseClick();

    static constexpr int MaxTabs = 4;
    static constexpr int WM_PHPWEB = 1574;

signals:
    // "退出程序": the program closes every client object, stops the database and ends.
    void exitRequested();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    void setUpTabSet();
    void placeOverlay();
    bool anyBlankTab(const folioman::kit::TIceTab *except = nullptr) const;

    std::unique_ptr<Ui::TfmVaultShare> ui;
    std::unique_ptr<folioman::mysql::Connection> m_connection;
    QString m_databaseError;
    QPointer<QWidget> m_frLogin;
    QPointer<QWidget> m_frMenu;
    QPointer<folioman::kit::TfrConfirm> m_frConfirm;
    ConfirmCallback m_confirmCallback;
    QPointer<QWidget> m_confirmCaller;
};

} // namespace folioman::server
