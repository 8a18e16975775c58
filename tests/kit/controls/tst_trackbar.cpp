#include "ImgTrackBar.h"
#include "KitMessage.h"
#include "MouseHelpers.h"
#include "TestSupport.h"

#include <QSignalSpy>

using namespace folioman::kit;

using folioman::kit::KitMessage;

namespace {

QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    return image;
}

void drag(TPlayProgress &bar, int dx)
{
    KitMessage m(folioman::kit::WM_THUMBDRAG, dx, 0);
    QApplication::sendEvent(&bar, &m);
}

void drop(TPlayProgress &bar)
{
    KitMessage m(folioman::kit::WM_THUMBDROP);
    QApplication::sendEvent(&bar, &m);
}

} // namespace

class TestTrackBar : public QObject
{
    Q_OBJECT
private slots:
    void layoutAndScale()
    {
        TPlayProgress bar;
        QCOMPARE(bar.size(), QSize(200, 16));
        bar.setPicturePlay(picture(1, 4));
        bar.setPictureThumbNormal(picture(10, 16));
        bar.resize(210, 16);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.track()->geometry(), QRect(5, 5, 200, 6));
        QCOMPARE(bar.playImage()->pos(), QPoint(6, 6));
        QCOMPARE(bar.scale(), 198.0f / 100.0f);
        bar.setPosPlay(50);
        QCOMPARE(bar.playImage()->width(), 99);
        QCOMPARE(bar.thumb()->x(), 99);
    }

    void rangeIsKeptSound_data()
    {
        QTest::addColumn<QList<int>>("in");  // min, max, play, load
        QTest::addColumn<QList<int>>("out");
        QTest::addColumn<bool>("loadPicture");
        QTest::newRow("max not above min") << QList<int>{10, 10, 0, 0} << QList<int>{10, 11, 10, 10} << false;
        QTest::newRow("negative min") << QList<int>{-5, 20, 3, 4} << QList<int>{0, 20, 3, 4} << false;
        QTest::newRow("positions clamped") << QList<int>{0, 240, 300, -1} << QList<int>{0, 240, 240, 0} << false;
        QTest::newRow("play not past load") << QList<int>{0, 100, 80, 30} << QList<int>{0, 100, 30, 30} << true;
        QTest::newRow("play past load without picture") << QList<int>{0, 100, 80, 30} << QList<int>{0, 100, 80, 30} << false;
    }
    void rangeIsKeptSound()
    {
        QFETCH(QList<int>, in);
        QFETCH(QList<int>, out);
        QFETCH(bool, loadPicture);
        TPlayProgress bar;
        if (loadPicture)
            bar.setPictureLoad(picture(1, 3));
        bar.SetRange(in[0], in[1], in[2], in[3]);
        QCOMPARE(QList<int>({bar.min(), bar.max(), bar.posPlay(), bar.posLoad()}), out);
    }

    void draggingAndDropping()
    {
        TPlayProgress bar;
        bar.resize(210, 16); // track 200 wide: 1.98 pixels per unit
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy dragged(&bar, &TPlayProgress::thumbDragged);
        QSignalSpy changed(&bar, &TPlayProgress::playPosChanged);
        drag(bar, 10);
        drag(bar, 10);
        QCOMPARE(dragged.size(), 2);
        QCOMPARE(bar.thumb()->x(), 20);
        QCOMPARE(bar.dragPos(), 10);
        QCOMPARE(changed.size(), 0);
        drop(bar);
        QCOMPARE(bar.posPlay(), 10);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(bar.thumb()->x(), 19); // 10 units at 1.98 pixels
        drop(bar); // dropped where it lies: the position stays
        QCOMPARE(bar.posPlay(), 10);
        QCOMPARE(changed.size(), 1);
        drag(bar, -50); // before the start
        drag(bar, 500); // past the end
        QCOMPARE(dragged.size(), 2);
        QCOMPARE(bar.thumb()->x(), 19);
    }

    void thumbStopsAtTheLoadedFill()
    {
        TPlayProgress bar;
        bar.setPictureLoad(picture(1, 3));
        bar.resize(210, 16);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        bar.setPosLoad(20); // 39 pixels
        QSignalSpy dragged(&bar, &TPlayProgress::thumbDragged);
        drag(bar, 39);
        QCOMPARE(dragged.size(), 1);
        drag(bar, 1);
        QCOMPARE(dragged.size(), 1);
        QCOMPARE(bar.thumb()->x(), 39);
    }

    void thumbSendsHorizontalMovesOnly()
    {
        QWidget host;
        host.resize(300, 40);
        auto *bar = new TPlayProgress(&host);
        bar->setGeometry(0, 0, 210, 16);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QSignalSpy dragged(bar, &TPlayProgress::thumbDragged);
        QSignalSpy changed(bar, &TPlayProgress::playPosChanged);
        TLnMoveImage *thumb = bar->thumb();
        pressAt(thumb, QPoint(2, 2));
        QVERIFY(thumb->dragging());
        dragTo(thumb, QPoint(2, 12)); // vertical only
        QCOMPARE(dragged.size(), 0);
        dragTo(thumb, QPoint(12, 12));
        QCOMPARE(dragged.size(), 1);
        releaseAt(thumb, QPoint(2, 12)); // the thumb moved with the pointer
        QVERIFY(!thumb->dragging());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(bar->posPlay(), 5); // 10 pixels / 1.98
    }

    void tooNarrowTrackDividesByNothing()
    {
        TPlayProgress bar;
        bar.setPosPlay(40);
        bar.resize(10, 16); // thumb as wide as the control: no track left
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.scale(), 0.0f);
        QCOMPARE(bar.playImage()->width(), 0);
        drag(bar, 0);
        QCOMPARE(bar.dragPos(), 0);
        drop(bar);
        QCOMPARE(bar.posPlay(), 40);
        bar.resize(12, 16); // track 2 wide: still no room inside its edges
        QTRY_COMPARE(bar.track()->width(), 2);
        QCOMPARE(bar.scale(), 0.0f);
        drop(bar);
        QCOMPARE(bar.posPlay(), 40);
    }

    void hotPictureWhileHovered()
    {
        TPlayProgress bar;
        bar.setPictureThumbNormal(picture(10, 16));
        QImage hot = picture(10, 16);
        hot.fill(Qt::red);
        bar.setPictureThumbHot(hot);
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(bar.thumb(), &enter);
        QCOMPARE(bar.thumb()->shownPicture().pixelColor(0, 0), QColor(Qt::red));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(bar.thumb(), &leave);
        QCOMPARE(bar.thumb()->shownPicture().pixelColor(0, 0), QColor(Qt::blue));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestTrackBar)
#include "tst_trackbar.moc"
