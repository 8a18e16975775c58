// The picture pane (fitting, stepped zoom, panning, TIFF pages, damaged files) and the PDF pane
// (pages, zoom steps, search, damaged files) on documents the test makes.
#include "Error.h"
#include "TestSupport.h"
#include "ViewerFixtures.h"
#include "uPDFwin.h"
#include "uPICWin.h"

#include <QDir>
#include <QImageReader>
#include <QBuffer>
#include <QPdfView>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QPushButton>

#include <cmath>

using namespace folioman::viewer;
using namespace folioman::kit;
namespace fx = folioman::viewer::fixtures;

class TestViewerPanes : public QObject
{
    Q_OBJECT

    QString path(const QString &name) const { return QDir(folioman::test::stateDir()).filePath(name); }

    std::unique_ptr<TfrPICWin> picturePane(const QString &file)
    {
        auto pane = std::make_unique<TfrPICWin>();
        pane->resize(1000, 600);
        pane->show();
        if (!QTest::qWaitForWindowExposed(pane.get()))
            return nullptr;
        pane->LoadPictureFile(file);
        pane->Fit();
        return pane;
    }

    static void rightClick(TfrPICWin *pane)
    {
        QTest::mouseClick(pane->Label1, Qt::RightButton, {}, QPoint(300, 200));
    }

private slots:
    void initTestCase()
    {
        fx::writePicture(path("wide.png"), QSize(2000, 1000));
        fx::writePicture(path("small.bmp"), QSize(500, 300));
        fx::writePicture(path("large.jpg"), QSize(4000, 3000));
        fx::writeMultiPageTiff(path("pages.tif"), {QSize(300, 200), QSize(400, 100), QSize(250, 250)},
                               {Qt::red, Qt::green, Qt::blue});
        fx::writePdf(path("three.pdf"), 3, QStringLiteral("Zebra"), {2});
        fx::writeDamaged(path("broken.jpg"));
        fx::writeDamaged(path("broken.pdf"));
    }

    void widePictureFitsThePaneWidth()
    {
        auto pane = picturePane(path("wide.png"));
        QVERIFY(pane);
        QCOMPARE(pane->pictureSize(), QSize(2000, 1000));
        QCOMPARE(pane->Image2->size(), QSize(1000, 500));
        QVERIFY(!pane->PageBar->isVisible());
    }

    void smallPictureKeepsItsSizeCentred()
    {
        auto pane = picturePane(path("small.bmp"));
        QVERIFY(pane);
        QTRY_COMPARE(pane->Image2->geometry(), QRect(250, 150, 500, 300));
    }

    void largeJpegIsDecodedAtTheShownSize()
    {
        auto pane = picturePane(path("large.jpg"));
        QVERIFY(pane);
        QCOMPARE(pane->pictureSize(), QSize(4000, 3000));
        // Taller than the pane: it leaves the vertical scroll bar its room and needs no
        // horizontal one.
        const int W = 1000 - pane->ScrollBox1->verticalScrollBar()->sizeHint().width();
        QCOMPARE(pane->Image2->size(), QSize(W, W * 3 / 4));
        QTRY_COMPARE(pane->ScrollBox1->horizontalScrollBar()->maximum(), 0);
        QVERIFY(pane->ScrollBox1->verticalScrollBar()->maximum() > 0);
        QCOMPARE(pane->decodedSize().width(), W);
        // A zoom step that shows more pixels decodes more.
        rightClick(pane.get());
        QVERIFY(pane->Image2->width() > 2000);
        QVERIFY(pane->decodedSize().width() >= pane->Image2->width());
        QVERIFY(pane->decodedSize().width() <= 4000);
    }

    void rightClicksStepUpAndWrap()
    {
        auto pane = picturePane(path("wide.png"));
        QVERIFY(pane);
        const double expected[] = {1.2, 1.4, 1.6, 1.8, 2.0, -0.2, 1.2};
        for (int i = 0; i < 7; ++i) {
            const int W = pane->ScrollBox1->viewport()->width();
            rightClick(pane.get());
            QVERIFY2(std::abs(pane->zoom() - expected[i]) < 1e-9, qPrintable(QString::number(i)));
            // The steps are sums in binary floating point; the sizes follow the sum.
            QCOMPARE(pane->Image2->width(), int(std::trunc((pane->zoom() + 1) * W)));
            QCOMPARE(pane->Image2->height(), int(std::trunc((pane->zoom() + 1) * W / 2.0)));
            if (i == 0) {
                // One step from the fitted state: 2.2 times as wide, the view in its middle.
                QCOMPARE(pane->Image2->width(), 2200);
                const QScrollBar *h = pane->ScrollBox1->horizontalScrollBar();
                QTRY_COMPARE(h->value(), (2200 - pane->ScrollBox1->viewport()->width()) / 2);
            }
        }
    }

    void doubleClickStepsDownAndWraps()
    {
        auto pane = picturePane(path("wide.png"));
        QVERIFY(pane);
        // A plain click does not zoom.
        QTest::mouseClick(pane->Label1, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(pane->zoom(), 0.0);
        QCOMPARE(pane->Image2->width(), 1000);
        const double expected[] = {-0.2, -0.4, -0.6, 0.8};
        for (double z : expected) {
            QTest::mouseDClick(pane->Label1, Qt::LeftButton, {}, QPoint(100, 100));
            QVERIFY(pane->zoomOutArmed());
            // The release of the double click's second press makes the step.
            QTest::mouseRelease(pane->Label1, Qt::LeftButton, {}, QPoint(100, 100));
            QVERIFY2(std::abs(pane->zoom() - z) < 1e-9, qPrintable(QString::number(pane->zoom())));
            QVERIFY(!pane->zoomOutArmed());
        }
    }

    void leftDragPansWithinTheEdges()
    {
        auto pane = picturePane(path("wide.png"));
        QVERIFY(pane);
        rightClick(pane.get());
        QScrollBar *h = pane->ScrollBox1->horizontalScrollBar();
        QTRY_VERIFY(h->maximum() > 0);
        const int start = h->value();
        QTest::mousePress(pane->Label1, Qt::LeftButton, {}, QPoint(500, 300));
        QVERIFY(pane->dragging());
        QTest::mouseMove(pane->Label1, QPoint(400, 300));
        // Moving left shows more of the picture's right part.
        QCOMPARE(h->value(), start + 100);
        // Far beyond the edge the offset is limited to the picture's right edge.
        QTest::mouseMove(pane->Label1, QPoint(-5000, 300));
        QCOMPARE(h->value(), h->maximum());
        QTest::mouseRelease(pane->Label1, Qt::LeftButton, {}, QPoint(-5000, 300));
        QVERIFY(!pane->dragging());
        const double zoomAfterDrag = pane->zoom();
        QVERIFY(std::abs(zoomAfterDrag - 1.2) < 1e-9); // the release of a drag does not zoom
    }

    void tiffPagesAreReachable()
    {
        auto pane = picturePane(path("pages.tif"));
        QVERIFY(pane);
        QCOMPARE(pane->pageCount(), 3);
        QVERIFY(pane->PageBar->isVisible());
        QCOMPARE(pane->PageLabel->text(), QStringLiteral("第 1/3 页"));
        QCOMPARE(pane->decodedImage().pixelColor(10, 10), QColor(Qt::red));
        QTest::mouseClick(pane->NextPage, Qt::LeftButton);
        QCOMPARE(pane->page(), 1);
        QCOMPARE(pane->pictureSize(), QSize(400, 100));
        QCOMPARE(pane->decodedImage().pixelColor(10, 10), QColor(Qt::green));
        QTest::mouseClick(pane->NextPage, Qt::LeftButton);
        QCOMPARE(pane->decodedImage().pixelColor(10, 10), QColor(Qt::blue));
        QVERIFY(!pane->NextPage->isEnabled());
        QTest::mouseClick(pane->PriorPage, Qt::LeftButton);
        QCOMPARE(pane->page(), 1);
        QCOMPARE(pane->PageLabel->text(), QStringLiteral("第 2/3 页"));
    }

    void anOrientationTagTurnsThePicture()
    {
        QImage image(1600, 800, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(image.save(&buffer, "JPG"));
        }
        // An Exif block right after the start marker: orientation 6, turned a quarter clockwise.
        const QByteArray exif = QByteArray::fromHex("FFE10022" "457869660000" "49492A0008000000"
                                                    "0100" "120103000100000006000000" "00000000");
        jpeg.insert(2, exif);
        QFile file(path("turned.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
        file.close();
        QCOMPARE(QImageReader(path("turned.jpg")).transformation(), QImageIOHandler::TransformationRotate90);
        auto pane = picturePane(path("turned.jpg"));
        QVERIFY(pane);
        QCOMPARE(pane->pictureSize(), QSize(800, 1600));
        // Taller than wide, it keeps its own width in the 1000-wide pane; decoded standing up.
        QCOMPARE(pane->Image2->size(), QSize(800, 1600));
        QCOMPARE(pane->decodedSize(), QSize(800, 1600));
    }

    void damagedPictureIsRefusedAndZoomDoesNothing()
    {
        TfrPICWin pane;
        pane.resize(800, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QVERIFY_THROWS_EXCEPTION(folioman::Error, pane.LoadPictureFile(path("broken.jpg")));
        QVERIFY(!pane.hasPicture());
        QVERIFY(pane.Failure->isVisible());
        QCOMPARE(pane.Failure->text(), QStringLiteral("无法显示此文件"));
        rightClick(&pane);
        QTest::mouseDClick(pane.Label1, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(pane.zoom(), 0.0);
        QVERIFY(pane.Image2->size().isEmpty() || pane.Image2->width() <= 1);
    }

    void pdfPagesZoomAndSearch()
    {
        TfrPDFwin pane;
        pane.resize(900, 700);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.SetUp();
        QVERIFY(pane.OpenFile(path("three.pdf")));
        QCOMPARE(pane.pageCount(), 3);
        QVERIFY(pane.View->isVisible());
        QVERIFY(!pane.Failure->isVisible());
        QCOMPARE(pane.View->zoomMode(), QPdfView::ZoomMode::FitToWidth);
        pane.goToPage(2);
        QCOMPARE(pane.currentPage(), 2);
        QCOMPARE(pane.PageLabel->text(), QStringLiteral("3 / 3"));
        QVERIFY(!pane.NextPage->isEnabled());
        QTest::mouseClick(pane.PriorPage, Qt::LeftButton);
        QCOMPARE(pane.currentPage(), 1);

        pane.zoomIn();
        QCOMPARE(pane.View->zoomMode(), QPdfView::ZoomMode::Custom);
        QCOMPARE(pane.zoomFactor(), 1.25);
        pane.zoomIn();
        QCOMPARE(pane.zoomFactor(), 1.5);
        pane.zoomOut();
        pane.zoomOut();
        pane.zoomOut();
        QCOMPARE(pane.zoomFactor(), 0.75);
        pane.fitWidth();
        QCOMPARE(pane.View->zoomMode(), QPdfView::ZoomMode::FitToWidth);

        pane.goToPage(0);
        QSignalSpy shown(&pane, &TfrPDFwin::searchResultShown);
        pane.SearchText->setText(QStringLiteral("Zebra"));
        QTest::mouseClick(pane.FindNext, Qt::LeftButton);
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(1).toInt(), 1);
        QCOMPARE(pane.currentPage(), 1);
        QCOMPARE(pane.searchResultCount(), 1);

        pane.search(QStringLiteral("NotInThisFile"));
        QTest::qWait(300);
        QCOMPARE(pane.searchResultCount(), 0);
        QCOMPARE(pane.currentPage(), 1);
    }

    void damagedPdfShowsTheText()
    {
        TfrPDFwin pane;
        pane.resize(600, 400);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.SetUp();
        QVERIFY(!pane.OpenFile(path("broken.pdf")));
        QVERIFY(pane.Failure->isVisible());
        QCOMPARE(pane.Failure->text(), QStringLiteral("无法显示此文件"));
        QVERIFY(!pane.View->isVisible());
        pane.zoomIn();
        QCOMPARE(pane.View->zoomMode(), QPdfView::ZoomMode::FitToWidth);
        QCOMPARE(pane.pageCount(), 0);
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestViewerPanes)
#include "tst_viewer_panes.moc"
