// Writes the documents the viewer's screenshots and manual checks use into a folder:
// scan.jpg (1600x1200), pages.tif (three pages), report.pdf (20 pages, "Zebra" on page 2).
#include "ViewerFixtures.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_viewer_documents <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    namespace fx = folioman::viewer::fixtures;
    fx::writePicture(dir.filePath(QStringLiteral("scan.jpg")), QSize(1600, 1200));
    fx::writeMultiPageTiff(dir.filePath(QStringLiteral("pages.tif")), {QSize(600, 400), QSize(400, 600), QSize(500, 500)},
                           {Qt::darkCyan, Qt::darkYellow, Qt::darkMagenta});
    fx::writePdf(dir.filePath(QStringLiteral("report.pdf")), 20, QStringLiteral("Zebra"), {2});
    return 0;
}
