// Figures for the document viewer, printed as medians of several runs:
//  - a 20-page PDF opened into a new tab until its first page is painted, against
//    QPdfDocument::render of that page at the same size;
//  - a 6000x4000 JPEG opened into a new tab until it is painted, against a QImageReader read
//    scaled to the pane;
//  - a 100-page PDF scrolled from its first page to its last: the pages rendered on the way.
#include "IceTabSet.h"
#include "ViewerFixtures.h"
#include "ViewerSettings.h"
#include "uMain.h"
#include "uPDFwin.h"
#include "uPICWin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace folioman::viewer;
using namespace folioman::kit;
namespace fx = folioman::viewer::fixtures;

namespace {

constexpr int Runs = 9;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

void closeAllTabs(TfmMain &main)
{
    TIceTabSet *strip = main.IceTabSet1;
    while (strip->Tabs().Count() > 0) {
        TIceTab *tab = strip->Tabs()[0];
        delete tab->Control();
        tab->SetControl(nullptr);
        strip->RemoveTab(tab);
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens path into a new tab and waits until the view has painted its first page.
double openPdfToFirstPaint(TfmMain &main, const QString &path)
{
    return timeMs([&] {
        auto *pane = static_cast<TfrPDFwin *>(main.OpenDocument(path));
        auto *renderer = pane->View->findChild<QPdfPageRenderer *>();
        bool rendered = false;
        QMetaObject::Connection c;
        if (renderer)
            c = QObject::connect(renderer, &QPdfPageRenderer::pageRendered,
                                 [&](int page) { rendered = rendered || page == 0; });
        QElapsedTimer guard;
        guard.start();
        while (!rendered && guard.elapsed() < 10000) {
            pane->View->viewport()->repaint();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        pane->View->viewport()->repaint(); // the rendered page on the screen
        QObject::disconnect(c);
        if (!rendered)
            std::fprintf(stderr, "the first page was never rendered\n");
    });
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("FOLIOMAN_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("xdg-data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("xdg-config"))));
    QApplication app(argc, argv);

    const QString pdf20 = home.filePath(QStringLiteral("twenty.pdf"));
    const QString pdf100 = home.filePath(QStringLiteral("hundred.pdf"));
    const QString jpeg = home.filePath(QStringLiteral("large.jpg"));
    const QString scanned20 = home.filePath(QStringLiteral("scanned.pdf"));
    fx::writePdf(pdf20, 20);
    fx::writeScannedPdf(scanned20, 20);
    fx::writePdf(pdf100, 100);
    fx::writePicture(jpeg, QSize(6000, 4000), 90);

    TfmMain main(DefaultViewerColor);
    main.show();
    QCoreApplication::processEvents();

    // PDF: a new tab to its first painted page, for pages of text and for scanned pages.
    const auto measurePdf = [&](const QString &file, const char *what) {
        std::vector<double> tab, bare;
        QSize pageSize;
        for (int i = 0; i < Runs; ++i) {
            tab.push_back(openPdfToFirstPaint(main, file));
            auto *pane = static_cast<TfrPDFwin *>(main.IceTabSet1->GetActiveTab()->Control());
            const QSizeF points = pane->document()->pagePointSize(0);
            const int width = pane->View->viewport()->width();
            pageSize = QSize(width, int(width * points.height() / points.width()));
            closeAllTabs(main);
            bare.push_back(timeMs([&] {
                QPdfDocument doc;
                doc.load(file);
                const QImage image = doc.render(0, pageSize);
                if (image.isNull())
                    std::fprintf(stderr, "bare render failed\n");
            }));
        }
        std::printf("20-page PDF (%s), first page in a new tab: %.1f ms; bare load+render %dx%d: %.1f ms; "
                    "ratio %.2f\n",
                    what, median(tab), pageSize.width(), pageSize.height(), median(bare),
                    median(tab) / median(bare));
    };
    measurePdf(pdf20, "text pages");
    measurePdf(scanned20, "scanned pages");

    // JPEG: a new tab, decoded and painted.
    std::vector<double> tab, bare;
    QSize shown;
    for (int i = 0; i < Runs; ++i) {
        tab.push_back(timeMs([&] {
            auto *pane = static_cast<TfrPICWin *>(main.OpenDocument(jpeg));
            pane->Image2->repaint();
            shown = pane->Image2->size();
        }));
        closeAllTabs(main);
        bare.push_back(timeMs([&] {
            QImageReader reader(jpeg);
            reader.setScaledSize(shown);
            const QImage image = reader.read();
            if (image.isNull())
                std::fprintf(stderr, "bare read failed\n");
        }));
    }
    std::printf("6000x4000 JPEG in a new tab: %.1f ms; bare scaled read to %dx%d: %.1f ms; ratio %.2f\n",
                median(tab), shown.width(), shown.height(), median(bare), median(tab) / median(bare));

    // 100 pages scrolled through: which pages get rendered.
    openPdfToFirstPaint(main, pdf100);
    auto *pane = static_cast<TfrPDFwin *>(main.IceTabSet1->GetActiveTab()->Control());
    auto *renderer = pane->View->findChild<QPdfPageRenderer *>();
    QSet<int> pages;
    int renders = 0;
    if (renderer)
        QObject::connect(renderer, &QPdfPageRenderer::pageRendered, [&](int page) {
            pages.insert(page);
            ++renders;
        });
    QScrollBar *bar = pane->View->verticalScrollBar();
    const double scrollMs = timeMs([&] {
        const int step = std::max(1, bar->pageStep());
        for (int value = 0; value <= bar->maximum(); value += step) {
            bar->setValue(value);
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 30)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    });
    const qsizetype scrolledPages = pages.size();
    const int scrollRenders = renders;
    const auto settle = [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    // A jump into the middle renders what is shown there, not the pages skipped over.
    bar->setValue(bar->minimum());
    settle();
    pages.clear();
    renders = 0;
    bar->setValue(bar->maximum() / 2);
    settle();
    std::printf("100-page PDF: scrolled page by page from first to last in %.0f ms, %lld pages rendered "
                "(%d renders); a jump from the first page to the middle rendered %lld page(s) (%d render(s)): %s\n",
                scrollMs, scrolledPages, scrollRenders, qsizetype(pages.size()), renders,
                qPrintable([&] {
                    QList<int> list = pages.values();
                    std::sort(list.begin(), list.end());
                    QStringList s;
                    for (int p : list)
                        s << QString::number(p + 1);
                    return s.join(u',');
                }()));
    return 0;
}
