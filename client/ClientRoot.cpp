#include "ClientRoot.h"

#include "LumWebBrowser.h"
#include "ProgramProbe.h"
#include "RecordModules.h"
#include "UpdateSteps.h"
#include "fmMain.h"
#include "frOptions.h"
#include "frSearch.h"
#include "frUsing.h"

namespace folioman::client {

void PrepareClientProcess()
{
    TLumWebBrowser::prepareProcess();
}

void ComposeClient()
{
    InstallUpdateSteps();

    // The module frames, one registration per module button, each from the library that holds
    // its screens (linked into target folioman in CMakeLists.txt). A module not registered here
    // shows the main window's empty frame.
    RegisterRecordModules();  // 2 预归档库 and 3 档案管理: the record lists (client/records)
    RegisterSearchModule();   // 4 档案检索 TfrSearch, the archive search (client/search)
    RegisterUseModules();     // 5 档案利用, 6 档案保管, 7 库房管理 (client/use)
    RegisterSettingsModule(); // 8 系统设置 TfrOptions (client/settings)

    folioman::kit::InstallProgramProbe();
}

} // namespace folioman::client
