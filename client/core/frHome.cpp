#include "frHome.h"

#include "ClientGlobals.h"
#include "GSeparator.h"
#include "KitFont.h"
#include "KitMessage.h"
#include "PNGButton.h"
#include "ui_frHome.h"

#include <QCoreApplication>
#include <QLabel>

namespace folioman::client {
using namespace folioman::kit;

TfrHome::TfrHome(QWidget *parent) : TfrBase(parent), m_ui(std::make_unique<Ui::TfrHome>())
{
    InitClientResources();
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frHome"));
    Lwelcome = m_ui->Lwelcome;
    PNGButton1 = m_ui->PNGButton1;
    PNGButton2 = m_ui->PNGButton2;
    PNGButton3 = m_ui->PNGButton3;
    PNGButton4 = m_ui->PNGButton4;
    GSeparator1 = m_ui->GSeparator1;
    LNotes = m_ui->LNotes;
    LCorp = m_ui->LCorp;

    Lwelcome->setFont(folioman::kit::pixelFont(QStringLiteral("宋体"), 24));
    Lwelcome->setText(QStringLiteral("欢迎使用") + Globals().SystemName);
    LNotes->setFont(folioman::kit::pixelFont(QStringLiteral("宋体"), 16));
    LCorp->setFont(folioman::kit::pixelFont(QStringLiteral("宋体"), 16));
    LCorp->setText(Globals().ProviderName);
    bindDrag(Lwelcome);
    bindDrag(LNotes);
    bindDrag(LCorp);

    const struct { TPNGButton *button; const char *caption; const char *picture; int module; } big[] = {
        {PNGButton1, "预归档资料", "home_prepare", 2},
        {PNGButton2, "档案整理", "home_archive", 3},
        {PNGButton3, "档案检索", "home_search", 4},
    };
    for (const auto &b : big) {
        b.button->setCaption(QString::fromUtf8(b.caption));
        b.button->setImageNormal(QImage(QStringLiteral(":/Skin/%1.png").arg(QLatin1String(b.picture))));
        b.button->setButtonLayout(pbsImageAbove);
        b.button->setButtonStyle(pbsFlat);
        b.button->setFont(folioman::kit::pixelFont(QStringLiteral("宋体"), 16));
        b.button->setHotFontColor(clRed);
        const int module = b.module;
        connect(b.button, &TPNGButton::clicked, this, [this, module] { openModule(module); });
    }
    PNGButton4->setButtonStyle(pbsNoFrame);
    PNGButton4->setImageNormal(QImage(QStringLiteral(":/Skin/home_logo.png")));
    PNGButton4->setButtonLayout(pbsImageBg);
    GSeparator1->setColor(Globals().SkinColor);
}

TfrHome::~TfrHome() = default;

void TfrHome::openModule(int id)
{
    // The main window's module switch, with its rights tests.
    QCoreApplication::postEvent(window(), new folioman::kit::KitMessage(folioman::kit::WM_SKINCOMMAND, id, 0));
}

void TfrHome::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    const int h = contentsRect().height();
    GSeparator1->move(GSeparator1->x(), h - 125);
    LNotes->move(LNotes->x(), h - 115);
    LCorp->move(LCorp->x(), h - 86);
}

} // namespace folioman::client
