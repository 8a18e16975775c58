// The archive client folioman.
#include "ClientApplication.h"
#include "Startup.h"
#include "TimeZone.h"

int main(int argc, char *argv[])
{
    folioman::win::pinLocalTimeZone(); // before any thread starts
    folioman::client::TClientApplication app(argc, argv);
    return folioman::client::RunClient(app);
}
