// The archive client folioman.
#include "ClientApplication.h"
#include "RecordModules.h"
#include "Startup.h"
#include "TimeZone.h"
#include "UpdateSteps.h"
#include "frOptions.h"
#include "frUsing.h"

int main(int argc, char *argv[])
{
    folioman::win::pinLocalTimeZone(); // before any thread starts
    folioman::client::TClientApplication app(argc, argv);
    folioman::client::SetUpClientApplication();
    folioman::client::InstallUpdateSteps();
    folioman::client::RegisterSettingsModule();
    folioman::client::RegisterRecordModules();
    folioman::client::RegisterUseModules();
    return folioman::client::RunClient(app);
}
