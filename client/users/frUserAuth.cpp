#include "frUserAuth.h"
#include "ui_frUserAuth.h"

#include "Box.h"
#include "ClientData.h"
#include "Error.h"
#include "KitMessage.h"
#include "PNGButton.h"
#include "TransPnl.h"
#include "WindowDrag.h"
#include "fmShowTop.h"
#include "frConfirm.h"
#include "TreeViewEH.h"
#include "frRoleBase.h"
#include "frUserEdit.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

namespace folioman::client {
using namespace folioman::kit;

namespace {

constexpr TColor CaptionColor = 0x00C08000;

} // namespace

TfrUserAuth::TfrUserAuth(IClientData &data, const TUserAccount &currentUser, QWidget *parent)
    : QFrame(parent), CurrentUser(currentUser), m_ui(std::make_unique<Ui::TfrUserAuth>()), m_data(data), m_store(data)
{
    m_ui->setupUi(this);
    Label4 = m_ui->Label4;
    Label1 = m_ui->Label1;
    Label2 = m_ui->Label2;
    Box0 = m_ui->Box0;
    Box1 = m_ui->Box1;
    Box2 = m_ui->Box2;
    Box3 = m_ui->Box3;
    Box4 = m_ui->Box4;
    PNGButton1 = m_ui->PNGButton1;
    PNGButton2 = m_ui->PNGButton2;
    PNGButton3 = m_ui->PNGButton3;
    PNGButton4 = m_ui->PNGButton4;
    PNGButton5 = m_ui->PNGButton5;
    PNGButton6 = m_ui->PNGButton6;
    PNGButton7 = m_ui->PNGButton7;
    PNGButton8 = m_ui->PNGButton8;
    man = m_ui->man;
    TreeView1 = m_ui->TreeView1;
    TreeView2 = m_ui->TreeView2;
    TreeView3 = m_ui->TreeView3;
    Panel0 = m_ui->Panel0;
    TransPnl1 = m_ui->TransPnl1;

    PNGButton2->setCaption(QStringLiteral("用户列表"));
    PNGButton3->setCaption(QStringLiteral("增  加"));
    PNGButton5->setCaption(QStringLiteral("修  改"));
    PNGButton4->setCaption(QStringLiteral("删  除"));
    PNGButton7->setCaption(QStringLiteral("角色管理"));

    // The account list: read-only rows, cream; the selected row red while the list has the
    // focus and black otherwise, on $00F0CAA6.
    man->setEditTriggers(QAbstractItemView::NoEditTriggers);
    man->setSelectionBehavior(QAbstractItemView::SelectRows);
    man->setRootIsDecorated(false);
    man->setItemsExpandable(false);
    man->setStyleSheet(QStringLiteral(
        "QTreeWidget { background: #F0FBFF; } QTreeWidget::item { height: 23px; color: black; }"
        " QTreeWidget::item:selected:active { background: #A6CAF0; color: red; }"
        " QTreeWidget::item:selected:!active { background: #A6CAF0; color: black; }"));
    TreeView1->setStyleSheet(QStringLiteral("QTreeWidget::item { height: 20px; }"));
    TreeView2->setStyleSheet(QStringLiteral("QTreeWidget::item { height: 22px; }"));
    TreeView3->setStyleSheet(QStringLiteral("QTreeWidget::item { height: 22px; }"));

    for (const QString &name : UserRights::functionRightNames())
        TreeView1->addNode(name);

    // The selection is reported a little late, so that moving through the list stays light.
    auto *late = new QTimer(this);
    late->setSingleShot(true);
    late->setInterval(20);
    connect(late, &QTimer::timeout, this, &TfrUserAuth::manChange);
    connect(man, &QTreeWidget::currentItemChanged, late, qOverload<>(&QTimer::start));

    for (TTreeViewEH *tree : {TreeView1, TreeView2, TreeView3}) {
        connect(tree, &TTreeViewEH::checkChanged, this, &TfrUserAuth::updateCaptions);
        connect(tree, &QTreeWidget::currentItemChanged, this, &TfrUserAuth::updateCaptions);
    }
    connect(PNGButton1, &TPNGButton::clicked, this, &TfrUserAuth::saveRights);
    connect(PNGButton6, &TPNGButton::clicked, this, &TfrUserAuth::saveCategories);
    connect(PNGButton8, &TPNGButton::clicked, this, &TfrUserAuth::saveRoles);
    connect(PNGButton3, &TPNGButton::clicked, this, &TfrUserAuth::addUser);
    connect(PNGButton5, &TPNGButton::clicked, this, [this] {
        if (TUserAccount *a = selectedAccount())
            EditUser(*a, false);
    });
    connect(PNGButton4, &TPNGButton::clicked, this, &TfrUserAuth::deleteUser);
    connect(PNGButton7, &TPNGButton::clicked, this, &TfrUserAuth::ShowRoles);

    // A drag on the title moves the window, one on a box's background moves the box; the
    // category and role boxes stay put while their trees hold unsaved checks.
    new folioman::kit::WindowDrag(Label4, this);
    for (TBox *box : {Box1, Box2, Box3, Box4})
        new folioman::kit::WindowDrag(box, box, true);
    Box1->installEventFilter(this);
    Box3->installEventFilter(this);
    Box4->installEventFilter(this);
    TransPnl1->installEventFilter(this);
    updateCaptions();
}

TfrUserAuth::~TfrUserAuth() = default;

TfrUserAuth *TfrUserAuth::CreateIn(IClientData &data, const TUserAccount &currentUser, QWidget *options, QWidget *parent)
{
    auto *page = new TfrUserAuth(data, currentUser, parent);
    if (options && options != parent)
        QObject::connect(options, &QObject::destroyed, page, &QObject::deleteLater);
    page->Options = options;
    page->LoadUsers();
    page->LoadRightTrees();
    page->show();
    return page;
}

void TfrUserAuth::LoadUsers()
{
    man->clear();
    m_accounts.clear();
    for (const TUserAccount &a : m_store.loadUsers()) {
        auto *node = new QTreeWidgetItem(man, {a.nodeText()});
        m_accounts.insert(node, a);
    }
    if (QTreeWidgetItem *own = FindUserNode(CurrentUser.row_id))
        man->setCurrentItem(own);
    man->setFocus();
}

void TfrUserAuth::LoadRightTrees()
{
    TreeView2->clearNodes();
    const auto classes = m_data.QueryData(QStringLiteral(
        " select tablename,class_desc,class_index,bitIndex  FROM dbclasslist  WHERE tablename<>''   AND  class_index >=0  ORDER BY class_index "));
    const int desc = classes.fieldIndex(QStringLiteral("class_desc"));
    const int index = classes.fieldIndex(QStringLiteral("class_index"));
    for (const auto &row : classes.rows) {
        // A category's bit is its class_index, also where the numbers have gaps.
        TTreeViewEH::setNodeBit(TreeView2->addNode(row.value(desc).toString()), row.value(index).toInt());
    }
    TreeView3->clearNodes();
    const auto roles = m_data.QueryData(QStringLiteral(" select * FROM dbrole ORDER BY seqno   "));
    const int text = roles.fieldIndex(QStringLiteral("description"));
    for (const auto &row : roles.rows)
        TreeView3->addNode(row.value(text).toString());
    manChange();
}

QTreeWidgetItem *TfrUserAuth::FindUserNode(int rowId) const
{
    for (int i = 0; i < man->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = man->topLevelItem(i);
        if (m_accounts.value(node).row_id == rowId)
            return node;
    }
    return nullptr;
}

TUserAccount *TfrUserAuth::selectedAccount()
{
    auto it = m_accounts.find(man->currentItem());
    return it == m_accounts.end() ? nullptr : &it.value();
}

void TfrUserAuth::manChange()
{
    const TUserAccount *a = selectedAccount();
    Label1->setText(QStringLiteral("帐号:") + (a ? a->user_name : QString()));
    Label2->setText(QStringLiteral("实名:") + (a ? a->user_oper : QString()));
    TreeView1->setCheckedMask(a ? a->user_able : 0);
    TreeView2->setCheckedMask(a ? a->user_able2 : 0);
    TreeView3->setCheckedMask(a ? a->user_able3 : 0);
    for (TTreeViewEH *tree : {TreeView1, TreeView2, TreeView3})
        tree->setItemCheck();
    updateCaptions();
}

void TfrUserAuth::updateCaptions()
{
    const std::pair<TPNGButton *, TTreeViewEH *> buttons[] = {
        {PNGButton1, TreeView1}, {PNGButton6, TreeView2}, {PNGButton8, TreeView3}};
    const QString captions[] = {QStringLiteral("系统功能许可"), QStringLiteral("类目检索许可"), QStringLiteral("预归档库角色")};
    for (int i = 0; i < 3; ++i) {
        const bool modified = buttons[i].second->Modified;
        buttons[i].first->setCaption(modified ? QStringLiteral("点此保存") : captions[i]);
        buttons[i].first->setFontColor(modified ? clRed : CaptionColor);
    }
}

bool TfrUserAuth::SaveUser(TUserAccount &account, int mode, const QString &password)
{
    bool ok = false;
    try {
        switch (mode) {
        case 0: ok = m_store.saveMasks(account); break;
        case 1: ok = m_store.addAccount(account, password); break;
        case 2: ok = m_store.deleteAccount(account); break;
        default: break;
        }
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
        return false;
    }
    if (ok)
        ShowTips(QStringLiteral("已保存!"), 900);
    else
        saveFailed(m_store.lastErrorCode());
    return ok;
}

void TfrUserAuth::saveFailed(int errorCode)
{
    if (errorCode == 1062)
        ShowTips(QStringLiteral("用户名称已存在!"), 2500);
    else if (errorCode != 0)
        ShowTips(QStringLiteral("保存失败! 错误号 %1").arg(errorCode), 2500);
}

void TfrUserAuth::reportCurrentUser()
{
    if (CurrentUserChanged)
        CurrentUserChanged(CurrentUser);
}

void TfrUserAuth::saveRights()
{
    TUserAccount *a = selectedAccount();
    if (!a || !TreeView1->Modified)
        return;
    const bool own = a->row_id == CurrentUser.row_id;
    TUserAccount changed = *a;
    UserRights::applyFunctionRights(changed, TreeView1->checkedMask(), own);
    if (!SaveUser(changed, 0))
        return;
    *a = changed;
    if (own) {
        CurrentUser.user_able = changed.user_able;
        reportCurrentUser();
    }
    manChange(); // shows the categories and roles that 帐户管理 brought
}

// Saves one mask of the selected account from its tree; answers whether it was the own one.
bool TfrUserAuth::saveMask(TTreeViewEH *tree, int TUserAccount::*mask)
{
    TUserAccount *a = selectedAccount();
    if (!a || !tree->Modified)
        return false;
    TUserAccount changed = *a;
    changed.*mask = tree->checkedMask();
    if (!SaveUser(changed, 0))
        return false;
    *a = changed;
    tree->Modified = false;
    updateCaptions();
    if (a->row_id != CurrentUser.row_id)
        return false;
    CurrentUser.*mask = changed.*mask;
    reportCurrentUser();
    return true;
}

void TfrUserAuth::saveCategories()
{
    if (saveMask(TreeView2, &TUserAccount::user_able2))
        ShowTips(QStringLiteral("重新登录后生效"), 800);
}

void TfrUserAuth::saveRoles()
{
    saveMask(TreeView3, &TUserAccount::user_able3);
}

void TfrUserAuth::addUser()
{
    EditUser(TUserStore::newAccount(), true);
}

void TfrUserAuth::EditUser(const TUserAccount &account, bool isNew)
{
    auto *editor = new TfrUserEdit(Panel0);
    editor->HostFrame = this;
    editor->EditUser(account, isNew, isNew ? TUserStore::initialPassword() : QString());
    connect(editor, &TfrUserEdit::accepted, this, &TfrUserAuth::editorAccepted);
    showOverlay(editor, 400, 350, 20, 20);
    editor->focusAccount();
}

void TfrUserAuth::editorAccepted()
{
    auto *editor = qobject_cast<TfrUserEdit *>(sender());
    if (!editor)
        return;
    TUserAccount account = editor->Account;
    if (!editor->IsNew) {
        if (editor->Modified) {
            bool ok = false;
            try {
                ok = m_store.saveAccount(account, editor->Password());
            } catch (const folioman::Error &e) {
                ShowTips(e.text(), 2500);
            }
            if (ok) {
                if (QTreeWidgetItem *node = FindUserNode(account.row_id)) {
                    m_accounts[node].user_name = account.user_name;
                    m_accounts[node].user_oper = account.user_oper;
                    node->setText(0, account.nodeText());
                }
                Label1->setText(QStringLiteral("帐号:") + account.user_name);
                Label2->setText(QStringLiteral("实名:") + account.user_oper);
                ShowTips(QStringLiteral("已修改了!"), 2500);
                if (account.row_id == CurrentUser.row_id) {
                    CurrentUser.user_name = account.user_name;
                    CurrentUser.user_oper = account.user_oper;
                    reportCurrentUser();
                }
            } else {
                saveFailed(m_store.lastErrorCode());
            }
        }
        editor->postKillFrame();
        return;
    }
    bool ok = false;
    try {
        ok = m_store.addAccount(account, editor->Password());
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
        return;
    }
    if (!ok) {
        saveFailed(m_store.lastErrorCode());
        return;
    }
    auto *node = new QTreeWidgetItem(man, {account.nodeText()});
    m_accounts.insert(node, account);
    man->setCurrentItem(node);
    ShowTips(QStringLiteral("已保存了!"), 2500);
    editor->postKillFrame();
}

void TfrUserAuth::deleteUser()
{
    TUserAccount *a = selectedAccount();
    if (!a)
        return;
    const QString refusal = TUserStore::deleteRefusal(*a, CurrentUser.row_id);
    if (!refusal.isEmpty()) {
        ShowTips(refusal, 2500);
        return;
    }
    const int rowId = a->row_id;
    auto answered = [this, rowId](int tag) {
        QTreeWidgetItem *node = FindUserNode(rowId);
        if (tag != 1 || !node)
            return;
        TUserAccount account = m_accounts.value(node);
        if (SaveUser(account, 2)) {
            m_accounts.remove(node);
            delete node;
            manChange();
        }
    };
    const QString question = QStringLiteral("要删除[") + a->user_name + QStringLiteral("]吗");
    if (ShowConfirm) {
        ShowConfirm(question, answered);
        return;
    }
    auto *confirm = new TfrConfirm(Panel0);
    showOverlay(confirm, 330, 210, 0, 30);
    QPointer<TfrUserAuth> self(this);
    confirm->Ask(question, [self, answered](int tag) {
        if (!self)
            return;
        self->killFrame();
        answered(tag);
    });
}

void TfrUserAuth::ShowRoles()
{
    auto *roles = new TfrRoleBase(m_data, Panel0);
    roles->HostFrame = this;
    roles->RolesSaved = [this] { reloadAfterRoles(); };
    showOverlay(roles, 300, 400, 20, 35);
    roles->LoadRoles();
}

// A role save renumbers the roles and rewrites every account's role mask: the list's copies
// and the current user's are read again, or a later save would write the old numbering back.
void TfrUserAuth::reloadAfterRoles()
{
    const TUserAccount *selected = selectedAccount();
    const int keep = selected ? selected->row_id : 0;
    LoadUsers();
    if (QTreeWidgetItem *node = FindUserNode(keep))
        man->setCurrentItem(node);
    if (QTreeWidgetItem *own = FindUserNode(CurrentUser.row_id)) {
        CurrentUser.user_able3 = m_accounts.value(own).user_able3;
        reportCurrentUser();
    }
    LoadRightTrees();
}

void TfrUserAuth::showOverlay(QWidget *frame, int width, int height, int dx, int dy)
{
    if (m_overlay && m_overlay != frame)
        m_overlay->deleteLater();
    m_overlay = frame;
    Panel0->resize(width, height);
    frame->setGeometry(0, 0, width, height);
    QPoint at((this->width() - width) / 2, (this->height() - height) / 2);
    if (this->width() > width && this->height() > height)
        at -= QPoint(dx, dy);
    Panel0->move(at);
    TransPnl1->setGeometry(rect());
    TransPnl1->raise();
    TransPnl1->show();
    Panel0->raise();
    Panel0->show();
    frame->show();
}

void TfrUserAuth::killFrame()
{
    Panel0->hide();
    TransPnl1->hide();
    if (m_overlay)
        m_overlay->deleteLater();
    m_overlay = nullptr;
}

bool TfrUserAuth::event(QEvent *event)
{
    if (int(event->type()) == folioman::kit::WM_KILLFRAME) {
        killFrame();
        return true;
    }
    return QFrame::event(event);
}

bool TfrUserAuth::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Box1 && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        Box0->move(Box1->x(), Box1->geometry().bottom() + 1 + 6);
    else if (watched == TransPnl1 && event->type() == QEvent::MouseButtonPress)
        CloseTips();
    else if (event->type() == QEvent::MouseButtonPress
             && ((watched == Box3 && TreeView3->Modified) || (watched == Box4 && TreeView2->Modified)))
        return true;
    return QFrame::eventFilter(watched, event);
}

} // namespace folioman::client
