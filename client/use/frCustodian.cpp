#include "frCustodian.h"

#include <QCoreApplication>

namespace folioman::client {
using namespace folioman::kit;

TfrCustodian::TfrCustodian(QWidget *parent) : TUseContainer(parent, true)
{
    setObjectName(QStringLiteral("frCustodian"));
    QCoreApplication::processEvents();
    installMenu(new TfrCustodianMenu(this, Panel1));
}

TfrCustodianMenu::TfrCustodianMenu(TUseContainer *container, QWidget *parent)
    : TUseMenu(container, parent,
               {{"PNGButton1", "鉴定销毁", 17, 1, "鉴定销毁", false, 5},
                {"PNGButton2", "销毁清除", 18, 2, "销毁清除", false, 5},
                // 销毁还原 has no handler; its right (bit 19) is tested nowhere.
                {"PNGButton3", "销毁还原", -1, InertKind, "", false, 0},
                {"PNGButton4", "归档查询", 11, 4, "归档日志查询", true, 4}})
{
}

} // namespace folioman::client
