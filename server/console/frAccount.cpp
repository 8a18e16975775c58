#include "frAccount.h"
#include "ui_frAccount.h"

#include "ButtonEdit.h"
#include "ConsoleHost.h"
#include "ConsoleLog.h"
#include "KitFont.h"
#include "PNGButton.h"
#include "fmShowTop.h"

#include <QKeyEvent>

using namespace folioman;

namespace folioman::console {
using namespace folioman::kit;
using namespace folioman::admin;

TfrAccount::TfrAccount(QWidget *parent) : TfrBase(parent), ui(std::make_unique<Ui::TfrAccount>())
{
    ui->setupUi(this);
    edtUser = ui->edtUser;
    editPW = ui->editPW;
    btLogin = ui->btLogin;
    Label0 = ui->Label0;
    Label1 = ui->Label1;

    btLogin->setFont(kit::pixelFont(QStringLiteral("宋体"), 20));
    Label1->setFont(kit::pixelFont(QStringLiteral("Verdana"), 15));
    Label1->setStyleSheet(QStringLiteral("color: red"));
    bindDrag(Label0);
    connect(btLogin, &TPNGButton::clicked, this, &TfrAccount::btLoginClick);
    editPW->installEventFilter(this);
}

TfrAccount::~TfrAccount() = default;

void TfrAccount::btLoginClick()
{
    console::guarded(this, [&] {
        admin::ConsoleSession session;
        const admin::LoginOutcome outcome = admin::consoleLogin(console::connection(), edtUser->text(), editPW->text(), session);
        if (outcome != admin::LoginOutcome::Ok) {
            ShowTips(admin::loginRefusal(outcome), 500);
            return;
        }
        admin::AdminAccount() = session;
        if (TConsoleHost *host = console::consoleHost())
            host->ShowAdminMenu();
        editPW->clear();
    });
}

// Arrows move between the fields, Enter logs in.
bool TfrAccount::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editPW && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Right) {
            focusNextChild();
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Left) {
            focusPreviousChild();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btLoginClick();
            return true;
        }
    }
    return TfrBase::eventFilter(watched, event);
}

} // namespace folioman::console
