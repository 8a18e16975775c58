#include "FormWidgets.h"
#include "KitMessage.h"
#include "MouseHelpers.h"
#include "PNGButton.h"
#include "TestSupport.h"
#include "frBase.h"
#include "frConfirm.h"
#include "frSkinColor.h"
#include "ImgTrackBar.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

using folioman::test::formWidget;

using namespace folioman::kit;

namespace {

class Host : public QWidget
{
public:
    QList<qintptr> killed;

protected:
    bool event(QEvent *e) override
    {
        if (int(e->type()) == folioman::kit::WM_KILLFRAME) {
            killed.append(static_cast<folioman::kit::KitMessage *>(e)->wParam());
            return true;
        }
        return QWidget::event(e);
    }
};

void clickOn(QWidget *w)
{
    clickAt(w, QPoint(5, 5));
}

void dragBy(QWidget *w, QPoint delta)
{
    dragBy(w, QPoint(3, 3), delta);
}

// A window that shows the colour picker in an overlay panel, as the main windows do.
class PickerHost : public Host, public SkinColorHost
{
public:
    PickerHost()
    {
        resize(600, 400);
        overlay = new QWidget(this);
        overlay->setGeometry(100, 80, 300, 190);
        picker = new TfrSkinColor(overlay, this);
        picker->setGeometry(0, 0, 300, 190);
    }
    QWidget *colourWindow() override { return this; }
    TColor currentColour() const override { return 0x00C79732; }
    void previewColour(TColor, Change) override {}
    void keepColour(TColor) override {}
    QString colourFile() const override { return dir.filePath(QStringLiteral("picker.ini")); }
    QString colourSection() const override { return QStringLiteral("Skin"); }
    QString colourKey() const override { return QStringLiteral("Color"); }

    QTemporaryDir dir;
    QWidget *overlay;
    TfrSkinColor *picker;
};

} // namespace

class TestFrames : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { folioman::kit::setConfirmAnswerer({}); }

    void baseFrameAsksItsHostToCloseIt()
    {
        Host host;
        auto *frame = new TfrBase(&host);
        frame->HostFrame = &host;
        QCOMPARE(frame->palette().color(QPalette::Window), QColor(0xFF, 0xFB, 0xF0));
        QCOMPARE(frame->palette().color(QPalette::WindowText), QColor(0x2D, 0x2D, 0x2D));
        QCOMPARE(frame->font().pixelSize(), 15);
        frame->postKillFrame();
        QVERIFY(host.killed.isEmpty()); // posted, not sent
        QTRY_COMPARE(host.killed, QList<qintptr>{reinterpret_cast<qintptr>(frame)});
    }

    void pinnedButtonKeepsTheTopRightCorner_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1000, 700);
        QTest::newRow("narrow") << QSize(120, 80);
        QTest::newRow("narrower than the button") << QSize(20, 20);
    }

    void pinnedButtonKeepsTheTopRightCorner()
    {
        QFETCH(QSize, size);
        TfrBase frame;
        frame.resize(400, 300);
        auto *button = new QWidget(&frame);
        button->resize(30, 30);
        frame.pinToTopRight(button);
        QCOMPARE(button->pos(), QPoint(400 - 31, -2)); // at once, not only after a resize
        auto *later = new QWidget(&frame); // a sibling made afterwards stays below it
        later->setGeometry(frame.rect());
        frame.show();
        frame.resize(size);
        QCOMPARE(button->geometry(), QRect(size.width() - 31, -2, 30, 30));
        QCOMPARE(frame.childAt(size.width() - 16, 10), button);
    }

    void baseFrameDragsItsWindow()
    {
        QWidget window;
        window.resize(300, 200);
        window.move(50, 50);
        auto *frame = new TfrBase(&window);
        frame->setGeometry(0, 0, 300, 200);
        auto *label = new QLabel(QStringLiteral("标签"), frame);
        frame->bindDrag(label);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint start = window.pos();
        dragBy(frame, QPoint(15, 5));
        QTRY_COMPARE(window.pos(), start + QPoint(15, 5));
        dragBy(label, QPoint(-5, 10));
        QTRY_COMPARE(window.pos(), start + QPoint(10, 15));
    }

    void confirmationLayout()
    {
        QWidget overlay;
        TfrConfirm confirm(&overlay);
        QCOMPARE(formWidget<TPNGButton>(&confirm, "PNGButton2")->geometry(), QRect(107, 125, 76, 32));
        QCOMPARE(formWidget<TPNGButton>(&confirm, "PNGButton1")->geometry(), QRect(188, 125, 76, 32));
        QCOMPARE(formWidget<TPNGButton>(&confirm, "PNGButton2")->caption(), QStringLiteral("确定"));
        QCOMPARE(formWidget<TPNGButton>(&confirm, "PNGButton1")->caption(), QStringLiteral("取消"));
        QCOMPARE(formWidget<TPNGButton>(&confirm, "PNGButton2")->Tag, 1);
        QCOMPARE(formWidget<TPNGButton>(&confirm, "PNGButton1")->Tag, 2);
        QCOMPARE(formWidget<TPNGButton>(&confirm, "PNGButton2")->buttonStyle(), pbsFlat);
        QCOMPARE(formWidget<TPNGButton>(&confirm, "PNGButton2")->hotFontColor(), clRed);
        QVERIFY(formWidget<QLabel>(&confirm, "Label1")->wordWrap());
        QVERIFY(formWidget<QLabel>(&confirm, "Label1")->font().bold());
        QCOMPARE(formWidget<QLabel>(&confirm, "Label1")->palette().color(QPalette::WindowText), QColor(Qt::red));
    }

    void userAnswersOnce_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("确定") << true;
        QTest::newRow("取消") << false;
    }
    void userAnswersOnce()
    {
        QFETCH(bool, ok);
        QWidget overlay;
        overlay.resize(320, 200);
        auto *confirm = new TfrConfirm(&overlay);
        overlay.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overlay));
        QList<int> answers;
        confirm->Ask(QStringLiteral("确定要删除吗?"), [&](int tag) { answers.append(tag); });
        QCOMPARE(formWidget<QLabel>(confirm, "Label1")->text(), QStringLiteral("确定要删除吗?"));
        TPNGButton *button = ok ? formWidget<TPNGButton>(confirm, "PNGButton2") : formWidget<TPNGButton>(confirm, "PNGButton1");
        clickOn(button);
        clickOn(formWidget<TPNGButton>(confirm, "PNGButton2"));
        QCOMPARE(answers, QList<int>{ok ? 1 : 2});
        QVERIFY(!confirm->waiting());
    }

    void seamAnswersFromTheEventLoop()
    {
        QStringList questions;
        folioman::kit::setConfirmAnswerer([&](const QString &q) {
            questions.append(q);
            return 2;
        });
        QWidget overlay;
        TfrConfirm confirm(&overlay);
        QList<int> answers;
        confirm.Ask(QStringLiteral("要退出吗?"), [&](int tag) { answers.append(tag); });
        QVERIFY(answers.isEmpty()); // not from inside Ask
        QTRY_COMPARE(answers, QList<int>{2});
        QCOMPARE(questions, QStringList{QStringLiteral("要退出吗?")});

        folioman::kit::setConfirmAnswerer([](const QString &) { return 0; });
        confirm.Ask(QStringLiteral("再问"), [&](int tag) { answers.append(tag); });
        QTest::qWait(20);
        QVERIFY(confirm.waiting()); // left for the user
        clickOn(formWidget<TPNGButton>(&confirm, "PNGButton2"));
        QCOMPARE(answers, (QList<int>{2, 1}));
    }

    void confirmationDragsItsOverlayPanel()
    {
        QWidget window;
        window.resize(600, 400);
        auto *overlay = new QWidget(&window);
        overlay->setGeometry(100, 80, 306, 217);
        auto *confirm = new TfrConfirm(overlay);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint windowPos = window.pos();
        dragBy(formWidget<QLabel>(confirm, "Label1"), QPoint(12, -7));
        QCOMPARE(overlay->pos(), QPoint(112, 73));
        QCOMPARE(window.pos(), windowPos);
    }

    void pickerBarsDoNotDragThePicker()
    {
        PickerHost host;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        TPlayProgress *bar = formWidget<TPlayProgress>(host.picker, "PlayProgress2");
        const int before = bar->posPlay();
        const QPoint thumbAt = bar->thumb()->rect().center();
        dragBy(bar->thumb(), thumbAt, QPoint(40, 6));
        QCOMPARE(host.overlay->pos(), QPoint(100, 80));
        QVERIFY(bar->posPlay() != before); // the thumb went with the pointer
        dragBy(bar, QPoint(bar->width() - 3, bar->height() / 2), QPoint(-30, 10));
        QCOMPARE(host.overlay->pos(), QPoint(100, 80));
        // The picker's own surface still moves it.
        dragBy(host.picker, QPoint(3, 3), QPoint(20, 15));
        QCOMPARE(host.overlay->pos(), QPoint(120, 95));
    }

    void pickerStaysInsideItsWindow_data()
    {
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("up and right, over the close button") << QPoint(500, -300) << QPoint(300, 0);
        QTest::newRow("down and left") << QPoint(-400, 600) << QPoint(0, 210);
    }
    void pickerStaysInsideItsWindow()
    {
        QFETCH(QPoint, delta);
        QFETCH(QPoint, expected);
        PickerHost host;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        dragBy(host.picker, QPoint(3, 3), delta);
        QCOMPARE(host.overlay->pos(), expected);
        const QRect close(formWidget<TPNGButton>(host.picker, "btClose")->mapTo(&host, QPoint(0, 0)),
                          formWidget<TPNGButton>(host.picker, "btClose")->size());
        QVERIFY(host.rect().intersects(close));
    }

    void pickerBarsShowAThumb()
    {
        PickerHost host;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        TLnMoveImage *thumb = formWidget<TPlayProgress>(host.picker, "PlayProgress1")->thumb();
        QVERIFY(thumb->isVisible());
        const QImage shot = thumb->grab().toImage();
        const QColor ground = host.picker->palette().color(QPalette::Window);
        int differing = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                differing += shot.pixelColor(x, y).rgb() != ground.rgb();
        QVERIFY2(differing > shot.width() * shot.height() / 2,
                 qPrintable(QString::number(differing)));
    }

    void escapeClosesThePicker()
    {
        PickerHost host;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_VERIFY(host.picker->hasFocus());
        QTest::keyClick(host.picker, Qt::Key_A);
        QCoreApplication::processEvents();
        QVERIFY(host.killed.isEmpty());
        QTest::keyClick(host.picker, Qt::Key_Escape);
        QTRY_COMPARE(host.killed, QList<qintptr>{reinterpret_cast<qintptr>(host.picker)});
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestFrames)
#include "tst_frames.moc"
