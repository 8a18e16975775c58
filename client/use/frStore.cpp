#include "frStore.h"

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
                {"PNGButton2", "档案出库", 14, 2, "档案出库", false, 3},
                // 库房示意图 and 库房统计 share a handler that does nothing.
                {"PNGButton3", "库房示意图", -1, InertKind, "", false, 0},
                {"PNGButton4", "库房统计", -1, InertKind, "", false, 0}})
{
}

} // namespace folioman::client
