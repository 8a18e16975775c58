#include "FormWidgets.h"
#include "MouseHelpers.h"
#include "PNGButton.h"
#include "TestSupport.h"
#include "Compositing.h"
#include "fmShowTop.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

using folioman::test::formWidget;

using namespace folioman::kit;

using folioman::kit::currentToast;

namespace {

QList<TfmShowTop *> allToasts()
{
    QList<TfmShowTop *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<TfmShowTop *>(w))
            found.append(t);
    return found;
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void clickOn(QWidget *w)
{
    clickAt(w, QPoint(w->width() / 2, w->height() / 2));
}

} // namespace

class TestToast : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        for (TfmShowTop *t : allToasts())
            delete t;
        folioman::kit::setToastObserver({});
        folioman::kit::setMainForm(nullptr);
        folioman::kit::setDesktopCompositesOverride(std::nullopt);
    }

    void toastWindow()
    {
        folioman::kit::setDesktopCompositesOverride(true);
        ShowTips(QStringLiteral("记录已经保存到数据库中了"), 5000);
        TfmShowTop *toast = currentToast();
        QVERIFY(toast);
        QCOMPARE(toast->size(), QSize(362, 229));
        QCOMPARE(toast->windowOpacity(), 190 / 255.0);
        QVERIFY(toast->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(toast->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(toast->Timer1->interval(), 5000);
        QVERIFY(toast->Timer1->isActive());
        QCOMPARE(formWidget<TPNGButton>(toast, "PNGButton1")->size(), QSize(80, 32));
        QCOMPARE(formWidget<TPNGButton>(toast, "PNGButton1")->Tag, 2);
        QCOMPARE(formWidget<TPNGButton>(toast, "PNGButton1")->caption(), QStringLiteral("OK"));
        QCOMPARE(formWidget<TPNGButton>(toast, "btClose")->size(), QSize(39, 21));
        QCOMPARE(formWidget<TPNGButton>(toast, "btClose")->toolTip(), QStringLiteral("关闭此页"));
        QCOMPARE(formWidget<TPNGButton>(toast, "btClose")->geometry().right(), 362 - 3);
        QVERIFY(!formWidget<TPNGButton>(toast, "btClose")->imageNormal().isNull());
        QCOMPARE(formWidget<QLabel>(toast, "Label1")->palette().color(QPalette::WindowText), QColor(0xE1, 0xFF, 0xFF));
        const QRect screen = toast->screen()->availableGeometry();
        const QPoint offCentre = toast->frameGeometry().center() - screen.center();
        QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(QString::number(offCentre.x())));
        // Black with a grey rounded outline.
        QCOMPARE(toast->grab().toImage().pixelColor(181, 5), QColor(Qt::black));
    }

    void toastIsOpaqueWithoutACompositor()
    {
        // The offscreen platform blends nothing, as an X desktop without a compositing manager.
        QVERIFY(!folioman::kit::desktopComposites());
        QWidget owner;
        QPalette light = owner.palette();
        light.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
        owner.setPalette(light);
        folioman::kit::setMainForm(&owner);
        ShowTips(QStringLiteral("记录已经保存到数据库中了"), 5000);
        TfmShowTop *toast = currentToast();
        QVERIFY(toast);
        QCOMPARE(toast->windowOpacity(), 1.0);
        QVERIFY(toast->windowFlags() & Qt::Tool); // no taskbar entry of its own
        // Black at 190 of 255 over the light window: a dark grey, not black.
        const QColor ground(0x3D, 0x3D, 0x3D); // 0xF0 * 65 / 255
        QCOMPARE(toast->ground(), ground);
        QCOMPARE(toast->grab().toImage().pixelColor(181, 5), ground);
        // The rounded shape comes from the mask: the corners are cut away.
        QVERIFY(toast->mask().contains(QPoint(181, 114)));
        QVERIFY(!toast->mask().contains(QPoint(0, 0)));
        QVERIFY(!toast->mask().contains(QPoint(toast->width() - 1, toast->height() - 1)));
    }

    void textCentringByGbkLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<bool>("large");
        QTest::newRow("short: centred, size 20") << QStringLiteral("已保存!") << true << true;
        QTest::newRow("18 bytes: centred, default size")
            << QStringLiteral("数据已经保存完毕了") << true << false;
        QTest::newRow("20 bytes: left, default size")
            << QStringLiteral("数据已经全部保存完毕") << false << false;
        QTest::newRow("17 latin bytes: size 20") << QStringLiteral("12345678901234567") << true
                                                 << true;
    }
    void textCentringByGbkLength()
    {
        QFETCH(QString, text);
        QFETCH(bool, centred);
        QFETCH(bool, large);
        ShowTips(text, 3000);
        TfmShowTop *toast = currentToast();
        QVERIFY(toast);
        QCOMPARE(formWidget<QLabel>(toast, "Label1")->text(), text);
        QCOMPARE(bool(formWidget<QLabel>(toast, "Label1")->alignment() & Qt::AlignHCenter), centred);
        QVERIFY(formWidget<QLabel>(toast, "Label1")->wordWrap());
        if (large)
            QCOMPARE(formWidget<QLabel>(toast, "Label1")->font().pointSize(), 20);
        else
            QCOMPARE(formWidget<QLabel>(toast, "Label1")->font().pixelSize(), 16);
    }

    void observerSeesEveryToast()
    {
        QList<QPair<QString, int>> seen;
        folioman::kit::setToastObserver(
            [&](const QString &text, int time) { seen.append({text, time}); });
        ShowTips(QStringLiteral("一"), 100);
        ShowTips(QStringLiteral("二"), 2000);
        QCOMPARE(seen, (QList<QPair<QString, int>>{{QStringLiteral("一"), 100},
                                                   {QStringLiteral("二"), 2000}}));
    }

    void twoQuickCallsLeaveOneToast()
    {
        ShowTips(QStringLiteral("第一条"), 5000);
        QPointer<TfmShowTop> first = currentToast();
        ShowTips(QStringLiteral("第二条"), 5000);
        QPointer<TfmShowTop> second = currentToast();
        QVERIFY(first != second);
        QVERIFY(!first->isVisible());
        QVERIFY(second->isVisible());
        flushDeletes();
        QVERIFY(first.isNull());
        QCOMPARE(allToasts().size(), 1);
        QCOMPARE(formWidget<QLabel>(allToasts().first(), "Label1")->text(), QStringLiteral("第二条"));
    }

    void closesAfterItsTime_data()
    {
        QTest::addColumn<bool>("withMainForm");
        QTest::newRow("during the logon, without owner") << false;
        QTest::newRow("owned by the main window") << true;
    }
    void closesAfterItsTime()
    {
        QFETCH(bool, withMainForm);
        QWidget main;
        if (withMainForm) {
            main.show();
            folioman::kit::setMainForm(&main);
        }
        ShowTips(QStringLiteral("稍后关闭"), 300);
        QPointer<TfmShowTop> toast = currentToast();
        QCOMPARE(toast->parentWidget(), withMainForm ? &main : nullptr);
        QTest::qWait(150);
        QVERIFY(toast && toast->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 2000);
    }

    void deactivationClosesOnlyAfter800ms()
    {
        ShowTips(QStringLiteral("焦点"), 60000);
        QPointer<TfmShowTop> toast = currentToast();
        QVERIFY(toast->age() < 800);
        QEvent early(QEvent::WindowDeactivate);
        QApplication::sendEvent(toast, &early);
        QVERIFY(toast->isVisible());
        QTest::qWait(850 - int(toast->age()));
        QVERIFY(toast->age() > 800);
        QVERIFY(toast->isVisible());
        QEvent late(QEvent::WindowDeactivate);
        QApplication::sendEvent(toast, &late);
        QVERIFY(!toast->isVisible());
        flushDeletes();
        QVERIFY(toast.isNull());
    }

    void waysToClose_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("click on the text") << "label";
        QTest::newRow("click on the panel") << "panel";
        QTest::newRow("OK") << "ok";
        QTest::newRow("close button") << "close";
        QTest::newRow("CloseTips") << "closetips";
    }
    void waysToClose()
    {
        QFETCH(QString, how);
        ShowTips(QStringLiteral("关闭方式"), 60000);
        QPointer<TfmShowTop> toast = currentToast();
        if (how == "escape")
            QTest::keyClick(toast, Qt::Key_Escape);
        else if (how == "label")
            clickOn(formWidget<QLabel>(toast, "Label1"));
        else if (how == "panel")
            clickOn(formWidget<QWidget>(toast, "Panel1"));
        else if (how == "ok")
            clickOn(formWidget<TPNGButton>(toast, "PNGButton1"));
        else if (how == "close")
            clickOn(formWidget<TPNGButton>(toast, "btClose"));
        else
            CloseTips();
        QTRY_VERIFY(toast.isNull());
    }

    void dragOnTheTextMovesAndKeepsTheToast()
    {
        ShowTips(QStringLiteral("拖动"), 60000);
        QPointer<TfmShowTop> toast = currentToast();
        QVERIFY(QTest::qWaitForWindowExposed(toast));
        const QPoint start = toast->pos();
        QWidget *label = formWidget<QLabel>(toast, "Label1");
        dragBy(label, QPoint(50, 50), QPoint(20, 10));
        QTRY_COMPARE(toast->pos(), start + QPoint(20, 10));
        QVERIFY(toast->isVisible());
    }

    void aToastHandlerMayShowTheNextToast()
    {
        ShowTips(QStringLiteral("第一条"), 60000);
        TfmShowTop *first = currentToast();
        // The click handler of the old toast replaces it; nothing is freed under its feet.
        connect(formWidget<TPNGButton>(first, "PNGButton1"), &TPNGButton::clicked, first,
                [] { ShowTips(QStringLiteral("下一条"), 60000); });
        clickOn(formWidget<TPNGButton>(first, "PNGButton1"));
        flushDeletes();
        QCOMPARE(allToasts().size(), 1);
        QCOMPARE(formWidget<QLabel>(allToasts().first(), "Label1")->text(), QStringLiteral("下一条"));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestToast)
#include "tst_toast.moc"
