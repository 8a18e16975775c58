// The document viewer parser.
#include "ViewerStart.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return folioman::viewer::RunViewer(app, app.arguments());
}
