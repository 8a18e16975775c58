#include "KitMessage.h"
#include "MouseHelpers.h"
#include "PNGButton.h"
#include "TestSupport.h"
#include "frBase.h"
#include "frConfirm.h"

#include <QApplication>
#include <QLabel>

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
        QCOMPARE(confirm.PNGButton2->geometry(), QRect(107, 125, 76, 32));
        QCOMPARE(confirm.PNGButton1->geometry(), QRect(188, 125, 76, 32));
        QCOMPARE(confirm.PNGButton2->caption(), QStringLiteral("确定"));
        QCOMPARE(confirm.PNGButton1->caption(), QStringLiteral("取消"));
        QCOMPARE(confirm.PNGButton2->Tag, 1);
        QCOMPARE(confirm.PNGButton1->Tag, 2);
        QCOMPARE(confirm.PNGButton2->buttonStyle(), pbsFlat);
        QCOMPARE(confirm.PNGButton2->hotFontColor(), clRed);
        QVERIFY(confirm.Label1->wordWrap());
        QVERIFY(confirm.Label1->font().bold());
        QCOMPARE(confirm.Label1->palette().color(QPalette::WindowText), QColor(Qt::red));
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
        QCOMPARE(confirm->Label1->text(), QStringLiteral("确定要删除吗?"));
        TPNGButton *button = ok ? confirm->PNGButton2 : confirm->PNGButton1;
        clickOn(button);
        clickOn(confirm->PNGButton2);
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
        clickOn(confirm.PNGButton2);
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
        dragBy(confirm->Label1, QPoint(12, -7));
        QCOMPARE(overlay->pos(), QPoint(112, 73));
        QCOMPARE(window.pos(), windowPos);
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestFrames)
#include "tst_frames.moc"
