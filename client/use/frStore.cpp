#include "frStore.h"

#include "PNGButton.h"

#include <QCoreApplication>

namespace folioman::client {
using namespace folioman::kit;

TfrStore::TfrStore(QWidget *parent) : TUseContainer(parent, true)
{
    setObjectName(QStringLiteral("frStore"));
    QCoreApplication::processEvents();
    installMenu(new TfrStoreMenu(this, Panel1));
}

TfrStoreMenu::TfrStoreMenu(TUseContainer *container, QWidget *parent)
    : TUseMenu(container, parent,
               {{"PNGButton1", "档案入库", 13, 1, "档案入库", false, 3},
                {"PNGButton2", "档案出库", 14, 2, "档案出库", false, 3}})
{
    // 库房示意图 and 库房统计 are shown but open nothing.
    for (auto [name, caption, y] : {std::tuple{"PNGButton3", "库房示意图", 160},
                                    std::tuple{"PNGButton4", "库房统计", 220}}) {
        auto *b = new TPNGButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setCaption(QString::fromUtf8(caption));
        b->setFont(button(1)->font());
        b->setGeometry(60, y, 220, 40);
    }
}

} // namespace folioman::client
