#include "RecordModules.h"

#include "fmMain.h"
#include "frData.h"

namespace folioman::client {

void RegisterRecordModules()
{
    TfmMain::RegisterModule(2, [](TfmMain *main, QWidget *host) -> QWidget * { return TfrPrepare::CreateIn(main, host); });
    TfmMain::RegisterModule(3, [](TfmMain *main, QWidget *host) -> QWidget * { return TfrData::CreateIn(main, host); });
}

} // namespace folioman::client
