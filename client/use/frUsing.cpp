#include "frUsing.h"

#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "Colors.h"
#include "IceTabSet.h"
#include "KitFont.h"
#include "KitMessage.h"
#include "PNGButton.h"
#include "StoreFrames.h"
#include "UseBasket.h"
#include "UseQuery.h"
#include "cDM.h"
#include "fmMain.h"
#include "frCustodian.h"
#include "frLendDoc.h"
#include "frRevat.h"
#include "frStore.h"

#include <QLabel>
#include <QMouseEvent>

namespace folioman::client {
using namespace folioman::kit;

TfrUsing::TfrUsing(QWidget *parent) : TUseContainer(parent, false)
{
    setObjectName(QStringLiteral("frUsing"));
    installMenu(new TfrUsingMenu(this, Panel1));
}

TfrUsingMenu::TfrUsingMenu(TUseContainer *container, QWidget *parent)
    : TUseMenu(container, parent,
               {{"PNGButton1", "申请利用(我的收藏)", 10, 1, "档案利用", false, 4},
                {"PNGButton2", "利用记录查询", 11, 2, "利用记录查询", true, 4},
                {"PNGButton3", "利用统计汇总", 7, 3, "利用统计汇总", true, 4},
                {"PNGButton4", "借阅归还", 3, 4, "借阅归还", true, 4}})
{
    auto counter = [this](const char *name, int kind) {
        auto *label = new QLabel(QStringLiteral("0件"), this);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(pixelFont(QStringLiteral("宋体"), 14, true));
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(pal);
        const QRect b = button(kind)->geometry();
        label->setGeometry(b.right() + 10, b.top(), 80, b.height());
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        return label;
    };
    Label11 = counter("Label11", 1);
    Label22 = counter("Label22", 4);
}

bool TfrUsingMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Label11) {
            PNGButton1Click();
            return true;
        }
        if (watched == Label22) {
            PNGButton4Click();
            return true;
        }
    }
    return TUseMenu::eventFilter(watched, event);
}

bool TfrUsingMenu::event(QEvent *event)
{
    if (int(event->type()) == folioman::win::WM_REFRESHDB) {
        REFRESHDB();
        return true;
    }
    return TUseMenu::event(event);
}

void TfrUsingMenu::REFRESHDB()
{
    if (!cDM)
        return;
    folioman::data::DataPacket counts;
    cDM->QueryData(BasketCountStatement(Globals().CurrentUser.account), counts);
    Label11->setText(QStringLiteral("0件"));
    Label22->setText(QStringLiteral("0件"));
    const int status = counts.fieldIndex(QStringLiteral("status"));
    const int n = counts.fieldIndex(QStringLiteral("nCount"));
    for (const auto &row : counts.rows)
        (row.value(status).toInt() == 0 ? Label11 : Label22)
            ->setText(QString::number(row.value(n).toLongLong()) + QStringLiteral("件"));
}

void TfrUsingMenu::pageReselected(int kind, QWidget *page)
{
    // The lending and return pages reload their baskets when brought back by their button.
    if ((kind == 1 || kind == 4) && page)
        folioman::win::PostMessage(page, folioman::win::WM_REFRESHDB);
}

void RegisterUseModules()
{
    const QString menu = QString::fromLatin1(TfrUsingMenu::staticMetaObject.className());
    TUseMenu::RegisterPage(menu, 1, [](TUseContainer *c, QWidget *p) -> QWidget * { return TfrLendDoc::CreateIn(c, p); });
    TUseMenu::RegisterPage(menu, 4, [](TUseContainer *c, QWidget *p) -> QWidget * { return TfrRevat::CreateIn(c, p); });
    TfmMain::RegisterModule(5, [](TfmMain *, QWidget *host) -> QWidget * { return new TfrUsing(host); });
    TfmMain::RegisterModule(6, [](TfmMain *, QWidget *host) -> QWidget * { return new TfrCustodian(host); });
    TfmMain::RegisterModule(7, [](TfmMain *, QWidget *host) -> QWidget * { return new TfrStore(host); });
    RegisterStorePages();
    RegisterUseQueryPages();
}

} // namespace folioman::client
