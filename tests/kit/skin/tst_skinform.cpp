#include "KitMessage.h"
#include "SkinForm.h"
#include "WindowDrag.h"
#include "MouseHelpers.h"
#include "TestSupport.h"

#include <QApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QWindow>

using namespace folioman::kit;

namespace {

// Shows the window at the given size and paints it once, which lays out the system buttons.
bool showPainted(TSkinForm &form, int width, int height)
{
    form.resize(width, height);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    form.grab();
    return true;
}

QPoint centre(const TSkinForm &form, int index) { return form.GetControlRect(index).center(); }

bool near(QColor a, QColor b, int tolerance = 2)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestSkinForm : public QObject
{
    Q_OBJECT
private slots:
    void systemButtonsSitAtTheRight_data()
    {
        QTest::addColumn<int>("icons");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QList<int>>("rightOffsets");
        QTest::newRow("system menu only") << int(TSkinForm::biSystemMenu) << QList<int>{-4}
                                          << QList<int>{41};
        QTest::newRow("all four") << int(TSkinForm::biSystemMenu | TSkinForm::biMinimize |
                                         TSkinForm::biMaximize | TSkinForm::biHelp)
                                  << QList<int>{-5, -1, -2, -4} << QList<int>{131, 101, 71, 41};
    }
    void systemButtonsSitAtTheRight()
    {
        QFETCH(int, icons);
        QFETCH(QList<int>, ids);
        QFETCH(QList<int>, rightOffsets);
        TSkinForm form{TSkinForm::BorderIcons(icons)};
        QVERIFY(showPainted(form, 600, 400));
        QCOMPARE(form.systemButtonCount(), ids.size());
        for (int k = 0; k < ids.size(); ++k) {
            const int i = form.indexOfSystemButton(ids[k]);
            QVERIFY(i >= 0);
            const QRect r = form.GetControlRect(i);
            QCOMPARE(r.topLeft(), QPoint(600 - rightOffsets[k], 2));
            QCOMPARE(r.size(), ids[k] == -4 ? QSize(39, 19) : QSize(30, 19));
        }
    }

    void toolbarButtonsAndChildArea()
    {
        TSkinForm form;
        form.SetTitleHeight(8);
        form.SetToolbarHeight(80);
        QCOMPARE(form.contentsRect().top(), 8 + 2);
        QCOMPARE(form.contentsMargins().left(), 2);
        const int home = form.AddToolButton(1, QStringLiteral("首页"), QStringLiteral("HOME"),
                                            QStringLiteral("Skin"));
        const int missing = form.AddToolButton(2, QStringLiteral("档案"), QStringLiteral("NONE"),
                                               QStringLiteral("Skin"));
        QCOMPARE(form.contentsRect().top(), 8 + 80 + 2);
        QCOMPARE(form.GetControlRect(home), QRect(42, 8, 72, 76));
        QCOMPARE(form.GetControlRect(missing), QRect(120, 8, 72, 76));
        QVERIFY(form.control(home).HasImage);
        QVERIFY(!form.control(missing).HasImage);
        QCOMPARE(form.control(home).CaptionLength, 4); // two Chinese characters in GBK
    }

    void checkToolButton()
    {
        TSkinForm form;
        form.resize(500, 300);
        const int a = form.AddToolButton(1, QStringLiteral("A"), QString(), QStringLiteral("Skin"));
        const int b = form.AddToolButton(2, QStringLiteral("B"), QString(), QStringLiteral("Skin"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint inside = form.GetControlRect(b).topLeft() + QPoint(20, 20);
        const QColor plain = form.grab().toImage().pixelColor(inside);
        form.CheckToolButton(2);
        QVERIFY(!form.control(a).Checked);
        QVERIFY(form.control(b).Checked);
        // White at alpha 70 over the base colour.
        const QColor checked = form.grab().toImage().pixelColor(inside);
        QVERIFY2(near(checked, QColor(50 + 205 * 70 / 255, 150 + 105 * 70 / 255, 190 + 65 * 70 / 255)),
                 qPrintable(checked.name() + " " + plain.name()));
        form.CheckToolButton(99);
        QVERIFY(!form.control(a).Checked);
        QVERIFY(!form.control(b).Checked);
    }

    void releaseDecidesWhichButtonFires()
    {
        TSkinForm form;
        form.resize(700, 400);
        const int a = form.AddToolButton(11, QStringLiteral("A"), QString(), QStringLiteral("Skin"));
        const int b = form.AddToolButton(12, QStringLiteral("B"), QString(), QStringLiteral("Skin"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSignalSpy commands(&form, &TSkinForm::skinCommand);

        pressAt(&form, centre(form, a));
        QCOMPARE(form.pressedIndex(), a);
        QVERIFY(form.control(a).Pressed);
        releaseAt(&form, centre(form, b));
        QTRY_COMPARE(commands.size(), 1);
        QCOMPARE(commands.at(0), QVariantList({12, b}));
        QCOMPARE(form.pressedIndex(), -1);

        pressAt(&form, centre(form, a));
        releaseAt(&form, QPoint(400, 300)); // bare surface
        QTest::qWait(50);
        QCOMPARE(commands.size(), 1);

        const int help = form.indexOfSystemButton(TSkinForm::IdHelp);
        QCOMPARE(help, -1); // the default icons have no help button
    }

    void helpButtonPostsCommandAndCloseCloses()
    {
        TSkinForm form{TSkinForm::BorderIcons(TSkinForm::biSystemMenu | TSkinForm::biHelp)};
        QVERIFY(showPainted(form, 500, 300));
        QSignalSpy commands(&form, &TSkinForm::skinCommand);
        const int help = form.indexOfSystemButton(TSkinForm::IdHelp);
        pressAt(&form, centre(form, help));
        releaseAt(&form, centre(form, help));
        QTRY_COMPARE(commands.size(), 1);
        QCOMPARE(commands.at(0), QVariantList({-5, help}));

        const int close = form.indexOfSystemButton(TSkinForm::IdClose);
        pressAt(&form, centre(form, close));
        releaseAt(&form, centre(form, close));
        QTRY_VERIFY(!form.isVisible());
    }

    void maximiseAndRestore()
    {
        TSkinForm form;
        QVERIFY(showPainted(form, 500, 300));
        QVERIFY(form.mask() != QRegion(form.rect())); // rounded corners cut off
        QVERIFY(!form.mask().contains(QPoint(0, 0)));

        const int max = form.indexOfSystemButton(TSkinForm::IdMaximize);
        pressAt(&form, centre(form, max));
        releaseAt(&form, centre(form, max));
        QTRY_VERIFY(form.isMaximized());
        form.grab();
        QCOMPARE(form.mask(), QRegion(form.rect()));
        // Square frame: the corner pixel now carries the outer outline.
        const QImage shot = form.grab().toImage();
        QVERIFY(near(shot.pixelColor(0, 0), QColor(21, 62, 78), 3));

        const int again = form.indexOfSystemButton(TSkinForm::IdMaximize);
        pressAt(&form, centre(form, again));
        releaseAt(&form, centre(form, again));
        QTRY_VERIFY(!form.isMaximized());
    }

    void captionReadableOnALightSkin()
    {
        TSkinForm form;
        form.resize(400, 300);
        form.setWindowTitle(QStringLiteral("档案管理"));
        form.SetBaseColor(0x0050DBAE, false); // a light green
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage shot = form.grab().toImage();
        const QRect band = form.captionRect();
        QVERIFY(band.isValid());
        int dark = 0, white = 0;
        for (int x = band.left(); x <= band.right(); ++x)
            for (int y = band.top(); y <= band.bottom(); ++y) {
                const QColor c = shot.pixelColor(x, y);
                dark += qGray(c.rgb()) < 80;
                white += c == QColor(Qt::white);
            }
        QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
        QCOMPARE(white, 0);
    }

    void captionKeepsClearOfToolButtons()
    {
        TSkinForm form;
        form.SetTitleHeight(8);
        form.SetToolbarHeight(80);
        form.AddToolButton(1, QStringLiteral("首页"), QStringLiteral("HOME"), QStringLiteral("Skin"));
        const int last = form.AddToolButton(2, QStringLiteral("档案"), QStringLiteral("NONE"),
                                            QStringLiteral("Skin"));
        form.setWindowTitle(QStringLiteral("档案管理"));
        QVERIFY(showPainted(form, 600, 400));
        const QRect band = form.captionRect();
        QVERIFY(band.isValid());
        for (int i = 0; i < form.controlCount(); ++i)
            QVERIFY(!band.intersects(form.GetControlRect(i)));
        QVERIFY(band.left() > form.GetControlRect(last).right());
        // Too narrow a window leaves no room: no caption rather than one over the buttons.
        form.resize(260, 400);
        QVERIFY(!form.captionRect().isValid());
    }

    void coloursOfTheSurface()
    {
        TSkinForm form;
        form.resize(400, 300);
        form.setWindowTitle(QStringLiteral("档案管理"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QImage shot = form.grab().toImage();
        QCOMPARE(form.baseColor(), QColor(50, 150, 190));
        QVERIFY(near(shot.pixelColor(200, 200), QColor(50, 150, 190), 0));
        // Outer outline: black at alpha 150 over the base; inner: white at alpha 150.
        QVERIFY2(near(shot.pixelColor(200, 0), QColor(21, 62, 78)),
                 qPrintable(shot.pixelColor(200, 0).name()));
        QVERIFY2(near(shot.pixelColor(200, 1), QColor(171, 212, 228)),
                 qPrintable(shot.pixelColor(200, 1).name()));
        // The caption is written in white somewhere in its band.
        bool white = false;
        for (int x = 24; x < 120 && !white; ++x)
            for (int y = 4; y < 21 && !white; ++y)
                white = shot.pixelColor(x, y) == QColor(Qt::white);
        QVERIFY(white);

        form.SetBaseColor(0x004BDAA7, true);
        shot = form.grab().toImage();
        QCOMPARE(shot.pixelColor(200, 200), QColor(0xA7, 0xDA, 0x4B));
    }

    void hotAndPressedLooks()
    {
        TSkinForm form;
        QVERIFY(showPainted(form, 400, 300));
        const int close = form.indexOfSystemButton(TSkinForm::IdClose);
        const QRect r = form.GetControlRect(close);
        const QPoint probe(r.left() + 3, r.top() + 1);
        const QColor before = form.grab().toImage().pixelColor(probe);
        hoverAt(&form, r.center());
        QCOMPARE(form.hotIndex(), close);
        const QColor hot = form.grab().toImage().pixelColor(probe);
        QVERIFY2(hot.red() > before.red() + 60 && hot.blue() < before.blue(),
                 qPrintable(hot.name() + " " + before.name()));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&form, &leave);
        QCOMPARE(form.hotIndex(), -1);
        QCOMPARE(form.grab().toImage().pixelColor(probe), before);
    }

    void pressOnBareSurfaceDragsTheWindow()
    {
        TSkinForm form;
        form.resize(400, 300);
        form.move(100, 100);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint start = form.pos();
        pressAt(&form, QPoint(200, 150));
        QCOMPARE(form.pressedIndex(), -1);
        dragTo(&form, QPoint(230, 170));
        releaseAt(&form, QPoint(230, 170));
        QTRY_COMPARE(form.pos(), start + QPoint(30, 20));
    }

    void quickClickLeavesTheWindowWhereItIs_data()
    {
        QTest::addColumn<bool>("windowManagerMoves");
        QTest::newRow("window manager moves windows") << true;
        QTest::newRow("window moves itself") << false;
    }
    void quickClickLeavesTheWindowWhereItIs()
    {
        // A tap delivers its press and release in one batch; a move begun at the press would
        // be handed to the window manager, which then never sees the button come up.
        QFETCH(bool, windowManagerMoves);
        static int systemMoves;
        systemMoves = 0;
        static bool takesOver;
        takesOver = windowManagerMoves;
        WindowDrag::setSystemMove([](QWindow *) { ++systemMoves; return takesOver; });
        const auto restore = qScopeGuard([] { WindowDrag::setSystemMove(nullptr); });

        TSkinForm form;
        form.resize(400, 300);
        form.move(100, 100);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint start = form.pos();
        const QPoint at(200, 150), global = form.mapToGlobal(at);
        const auto post = [&form](QEvent::Type type, QPoint pos, QPoint g, Qt::MouseButton button,
                                  Qt::MouseButtons held) {
            QCoreApplication::postEvent(&form, new QMouseEvent(type, QPointF(pos), QPointF(g),
                                                               button, held, Qt::NoModifier));
        };
        post(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton);
        post(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton);
        for (int step = 1; step <= 5; ++step)
            post(QEvent::MouseMove, at + QPoint(step * 20, step * 10),
                 global + QPoint(step * 20, step * 10), Qt::NoButton, Qt::NoButton);
        QCoreApplication::processEvents();
        QCOMPARE(systemMoves, 0);
        QCOMPARE(form.pos(), start);

        // A press whose release was lost (the button is up at the next move) ends there too.
        pressAt(&form, at);
        hoverAt(&form, at + QPoint(40, 40));
        dragTo(&form, at + QPoint(80, 80));
        QCOMPARE(systemMoves, 0);
        QCOMPARE(form.pos(), start);
        releaseAt(&form, at + QPoint(80, 80));
    }

    void moveStartsPastTheDragDistance()
    {
        static int systemMoves;
        systemMoves = 0;
        WindowDrag::setSystemMove([](QWindow *) { ++systemMoves; return true; });
        const auto restore = qScopeGuard([] { WindowDrag::setSystemMove(nullptr); });
        TSkinForm form;
        form.resize(400, 300);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint at(200, 150);
        const int distance = QApplication::startDragDistance();
        pressAt(&form, at);
        dragTo(&form, at + QPoint(distance - 1, 0));
        QCOMPARE(systemMoves, 0);
        dragTo(&form, at + QPoint(distance, 0));
        QCOMPARE(systemMoves, 1);
        dragTo(&form, at + QPoint(distance + 30, 0));
        QCOMPARE(systemMoves, 1); // the window manager has it from the first step on
        releaseAt(&form, at + QPoint(distance + 30, 0));
    }

    void resizingLaysTheButtonsOutAgain()
    {
        TSkinForm form;
        QVERIFY(showPainted(form, 600, 300));
        const int close = form.indexOfSystemButton(TSkinForm::IdClose);
        QCOMPARE(form.GetControlRect(close).left(), 600 - 41);
        form.resize(450, 300);
        QTRY_COMPARE(form.width(), 450);
        QVERIFY(!form.surfacesBuilt()); // dropped until the next paint
        form.grab();
        QCOMPARE(form.GetControlRect(close).left(), 450 - 41);
        QCOMPARE(form.GetControlRect(form.indexOfSystemButton(TSkinForm::IdMinimize)).left(),
                 450 - 101);
    }

    void hiddenWindowKeepsItsSurfacesAbsent()
    {
        TSkinForm form;
        form.resize(300, 200);
        form.SetBaseColor(clRed, true);
        QVERIFY(!form.surfacesBuilt());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.grab().toImage().pixelColor(150, 150), QColor(Qt::red));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestSkinForm)
#include "tst_skinform.moc"
