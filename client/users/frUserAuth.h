#pragma once
// The user-account page: the accounts of dboper and, for the selected one, its function
// rights, its categories and its pre-archive roles as check trees. Accounts are edited in the
// page's own overlay, as is the role list.
#include "UserAccounts.h"

#include <QFrame>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

namespace Ui { class TfrUserAuth; }
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace folioman::kit { class TBox; class TPNGButton; class TTransPnl; }

namespace folioman::client {

class IClientData;
class TTreeViewEH;

class TfrUserAuth : public QFrame
{
    Q_OBJECT
public:
    TfrUserAuth(IClientData &data, const TUserAccount &currentUser, QWidget *parent = nullptr);
    ~TfrUserAuth() override;

    // Creates the page in parent (the settings frame's page box), owned by options.
    static TfrUserAuth *CreateIn(IClientData &data, const TUserAccount &currentUser, QWidget *options, QWidget *parent);

    QTreeWidget *man;
    QPointer<QWidget> Options;

    // The logged-on account as this page knows it; changes to it are reported so that the
    // program's current user follows.
    TUserAccount CurrentUser;
    std::function<void(const TUserAccount &)> CurrentUserChanged;
    // Asks a question and calls back with the pressed button's Tag (1 确定, 2 取消). Without
    // a handler the page asks in its own overlay.
    std::function<void(const QString &, std::function<void(int)>)> ShowConfirm;

    void LoadUsers();
    void LoadRightTrees();
    // The node of the account with this row_id, or nullptr.
    QTreeWidgetItem *FindUserNode(int rowId) const;
    TUserAccount *selectedAccount();
    // Mode 0: the masks, 1: a new account, 2: a deletion (the editor saves through EditUser).
    bool SaveUser(TUserAccount &account, int mode, const QString &password = QString());

    // Opens the editor for account (isNew: a new account with the initial password).
    void EditUser(const TUserAccount &account, bool isNew);
    void ShowRoles();
    QWidget *overlayFrame() const { return m_overlay; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The form's own widgets; tests find them by objectName.
    TTreeViewEH *TreeView1, *TreeView2, *TreeView3;
    folioman::kit::TPNGButton *PNGButton1, *PNGButton2, *PNGButton3, *PNGButton4, *PNGButton5, *PNGButton6, *PNGButton7, *PNGButton8;
    folioman::kit::TBox *Box0, *Box1, *Box2, *Box3, *Box4;
    QLabel *Label4, *Label1, *Label2;
    QFrame *Panel0;
    folioman::kit::TTransPnl *TransPnl1;

    void manChange();
    void updateCaptions();
    void saveRights();
    bool saveMask(TTreeViewEH *tree, int TUserAccount::*mask);
    void saveCategories();
    void saveRoles();
    void addUser();
    void deleteUser();
    void editorAccepted();
    void showOverlay(QWidget *frame, int width, int height, int dx, int dy);
    void killFrame();
    void reloadAfterRoles();
    void reportCurrentUser();
    void saveFailed(int errorCode);

    std::unique_ptr<Ui::TfrUserAuth> m_ui;
    IClientData &m_data;
    TUserStore m_store;
    QHash<QTreeWidgetItem *, TUserAccount> m_accounts;
    QPointer<QWidget> m_overlay;
};

} // namespace folioman::client
