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

    ui->btLogin->setFont(kit::pixelFont(QStringLiteral("宋体"), 20));
    ui->Label1->setFont(kit::pixelFont(QStringLiteral("Verdana"), 15));
    ui->Label1->setStyleSheet(QStringLiteral("color: red"));
    bindDrag(ui->Label0);
    connect(ui->btLogin, &TPNGButton::clicked, this, &TfrAccount::btLoginClick);
    ui->editPW->installEventFilter(this);
}

TfrAccount::~TfrAccount() = default;

void TfrAccount::focusUser()
{
    ui->edtUser->setFocus();
}

void TfrAccount::btLoginClick()
{
    console::guarded(this, [&] {
        admin::ConsoleSession session;
        const admin::LoginOutcome outcome = admin::consoleLogin(console::connection(), ui->edtUser->text(), ui->editPW->text(), session);
        if (outcome != admin::LoginOutcome::Ok) {
            ShowTips(admin::loginRefusal(outcome), 500);
            return;
        }
        admin::AdminAccount() = session;
        if (TConsoleHost *host = console::consoleHost())
            host->ShowAdminMenu();
        ui->editPW->clear();
    });
}

// Arrows move between the fields, Enter logs in.
bool TfrAccount::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->editPW && event->type() == QEvent::KeyPress) {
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
