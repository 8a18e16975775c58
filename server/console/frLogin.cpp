#include "frLogin.h"
#include "ui_frLogin.h"

#include "ButtonEdit.h"
#include "KitFont.h"
#include "PNGButton.h"
#include "frAccount.h"

namespace folioman::console {
using namespace folioman::kit;

TfrLogin::TfrLogin(QWidget *parent) : TfrBase(parent), ui(std::make_unique<Ui::TfrLogin>())
{
    ui->setupUi(this);
    ui->PNGButton0->setFont(folioman::kit::pixelFont(QStringLiteral("黑体"), 24, true));
    connect(ui->PNGButton0, &TPNGButton::clicked, this, &TfrLogin::PNGButton0Click);
}

TfrLogin::~TfrLogin() = default;

void TfrLogin::PNGButton0Click()
{
    if (!m_account) {
        m_account = new TfrAccount(this);
        m_account->HostFrame = this;
        m_account->setGeometry(rect());
    }
    m_account->show();
    m_account->raise();
    m_account->focusUser();
}

void TfrLogin::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    // The login form lies over the whole start page, its button included.
    if (m_account)
        m_account->setGeometry(rect());
}

} // namespace folioman::console
