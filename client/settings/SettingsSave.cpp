#include "SettingsSave.h"

#include "ClientDataSet.h"
#include "Error.h"
#include "cDM.h"
#include "fmShowTop.h"

namespace folioman::client {
using namespace folioman::kit;

bool SendChangeLog(folioman::data::TClientDataSet &ds, const QString &table)
{
    if (ds.changeCount() == 0)
        return true;
    int refused = 0;
    try {
        refused = cDM->ApplyDelta(table, ds.delta(), QStringLiteral("row_id"));
    } catch (const folioman::Error &e) {
        ShowTips(SaveFailedText + e.text(), 2500);
        return false;
    }
    if (refused > 0) {
        ShowTips(SaveFailedText + QStringLiteral("%1项修改未能保存").arg(refused), 2500);
        return false;
    }
    ds.mergeChangeLog();
    return true;
}

} // namespace folioman::client
