// upraiser <program>: starts the program with raised rights.
#include "Translations.h"
#include "Upraiser.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Only a refusal shows anything (a message box); there is no window and no event loop.
    QApplication app(argc, argv);
    folioman::win::InstallQtTranslations();
    return folioman::tools::runUpraiser(QCoreApplication::arguments().mid(1));
}
