// The archive client folioman.
#include "ClientApplication.h"
#include "ClientRoot.h"
#include "Startup.h"
#include "TimeZone.h"

int main(int argc, char *argv[])
{
    folioman::win::pinLocalTimeZone(); // before any thread starts
    folioman::client::PrepareClientProcess();
    folioman::client::TClientApplication app(argc, argv);
    folioman::client::SetUpClientApplication();
    folioman::client::ComposeClient();
    return folioman::client::RunClient(app);
}
