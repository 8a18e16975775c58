#include "Messages.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

using namespace folioman::win;

namespace {

class Receiver : public QObject
{
public:
    struct Got
    {
        int msg;
        qintptr wParam;
        qintptr lParam;
    };
    QList<Got> got;

protected:
    bool event(QEvent *e) override
    {
        if (auto *m = dynamic_cast<TMessageEvent *>(e)) {
            got.append({m->msg(), m->wParam(), m->lParam()});
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT
private slots:
    void numbersAreTheEventTypes()
    {
        QCOMPARE(WM_SKINCOMMAND, 0x8064);
        QCOMPARE(WM_KILLFRAME, 0x660);
        QCOMPARE(WM_REFRESHDB, 0x661);
        QCOMPARE(WM_KILLTIPS, 0x65E);
        QCOMPARE(WM_KILLFRP, 0x465);
        // Qt only accepts event types at or above QEvent::User for its own queue.
        for (int msg : {WM_SKINCOMMAND, WM_KILLFRAME, WM_REFRESHDB, WM_KILLTIPS, WM_KILLFRP})
            QVERIFY(msg >= QEvent::User && msg <= QEvent::MaxUser);
    }

    // Posting queues: nothing arrives before the event loop runs, then everything in order.
    void postedMessagesArriveInOrderFromTheLoop()
    {
        Receiver r;
        Receiver frame;
        QVERIFY(PostMessage(&r, WM_SKINCOMMAND, 3, 1));
        QVERIFY(PostMessage(&r, WM_KILLFRAME, reinterpret_cast<qintptr>(&frame), 0));
        QVERIFY(PostMessage(&r, WM_REFRESHDB));
        QVERIFY(r.got.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(r.got.size(), 3);
        QCOMPARE(r.got[0].msg, WM_SKINCOMMAND);
        QCOMPARE(r.got[0].wParam, qintptr(3));
        QCOMPARE(r.got[0].lParam, qintptr(1));
        QCOMPARE(r.got[1].msg, WM_KILLFRAME);
        QCOMPARE(reinterpret_cast<Receiver *>(r.got[1].wParam), &frame);
        QCOMPARE(r.got[2].msg, WM_REFRESHDB);
        QCOMPARE(r.got[2].wParam, qintptr(0));
    }

    void postingToNoTargetFails()
    {
        QVERIFY(!PostMessage(nullptr, WM_KILLTIPS));
    }
};

FOLIOMAN_TEST_MAIN(TestMessages)
#include "tst_messages.moc"
