// The archive client folioman.
#include "ClientApplication.h"
#include "Startup.h"

int main(int argc, char *argv[])
{
    TClientApplication app(argc, argv);
    return folioman::client::RunClient(app);
}
