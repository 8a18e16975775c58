// UnInstall: removes the installed files of the suite.
#include "fmUnIst.h"
#include "Translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    folioman::win::InstallQtTranslations();
    folioman::tools::TfmUnIst form;
    form.show();
    return app.exec();
}
