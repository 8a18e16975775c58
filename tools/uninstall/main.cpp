// UnInstall: removes the installed files of the suite.
#include "fmUnIst.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    folioman::tools::TfmUnIst form;
    form.show();
    return app.exec();
}
