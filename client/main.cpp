// The archive client folioman.
#include "ClientApplication.h"
#include "Startup.h"
#include "TimeZone.h"
#include "UpdateSteps.h"
#include "Translations.h"

int main(int argc, char *argv[])
{
    folioman::win::pinLocalTimeZone(); // before any thread starts
    folioman::client::TClientApplication app(argc, argv);
    folioman::win::InstallQtTranslations();
    folioman::client::InstallUpdateSteps();
    return folioman::client::RunClient(app);
}
