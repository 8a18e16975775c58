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
    PNGButton0 = ui->PNGButton0;
    PNGButton0->setCaption(QStringLiteral("登录后台"));
    PNGButton0->setButtonLayout(pbsImageAbove);
    PNGButton0->setFont(folioman::kit::pixelFont(QStringLiteral("黑体"), 24, true));
    PNGButton0->setButtonStyle(pbsNoFrame);
    // Framed on a light face with the hand pointer, so that the start page shows what to press.
    PNGButton0->setBevelEdges(beLeft | beTop | beRight | beBottom);
    PNGButton0->setBevelColor(0xB06010);
    PNGButton0->setColor(0xF4FFFF);
    PNGButton0->setHotColor(0xFFF0E0);
    PNGButton0->setCursor(Qt::PointingHandCursor);
    connect(PNGButton0, &TPNGButton::clicked, this, &TfrLogin::PNGButton0Click);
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
    m_account->edtUser->setFocus();
}

void TfrLogin::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    PNGButton0->move((width() - PNGButton0->width()) / 2 - 10, (height() - PNGButton0->height()) / 2 - 40);
    if (m_account)
        m_account->setGeometry(rect());
}

} // namespace folioman::console
