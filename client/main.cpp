// The archive client folioman.
#include "Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return folioman::client::RunClient(app);
}
