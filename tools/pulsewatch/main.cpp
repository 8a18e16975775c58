// pulsewatch: shows that the database is closing while the server process ends, then ends.
#include "frBusy.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    folioman::tools::TfrBusy form;
    QObject::connect(&form, &folioman::tools::TfrBusy::finished, &app, &QCoreApplication::quit);
    form.show();
    app.exec();
    return 0;
}
