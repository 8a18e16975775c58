// The document viewer parser.
#include "Translations.h"
#include "ViewerStart.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    folioman::win::InstallQtTranslations();
    return folioman::viewer::RunViewer(app, app.arguments());
}
