#include "TestSupport.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QTest>

#include <stdexcept>

using folioman::kit::WaitCursor;

class TestWaitCursor : public QObject
{
    Q_OBJECT
private slots:
    void busyWhileAlive()
    {
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            WaitCursor wait;
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                WaitCursor inner; // nested work: the outer guard still holds after it
            }
            QVERIFY(QGuiApplication::overrideCursor());
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void failureThrownOutOfTheWorkRestoresThePointer()
    {
        try {
            WaitCursor wait;
            throw std::runtime_error("statement failed");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestWaitCursor)
#include "tst_waitcursor.moc"
