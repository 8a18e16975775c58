// A client's call while the console backs up or restores the database fails with the gate's
// text and runs nothing; once the maintenance is over the same object works again.
#include "DM.h"
#include "Database.h"
#include "Error.h"
#include "MaintenanceGate.h"
#include "PacketCodec.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

using namespace folioman::server;

using folioman::admin::MaintenanceGate;

class TestDmGate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { folioman::db::startDatabase(); }
    void cleanupTestCase() { folioman::db::stopDatabase(); }

    void callsFailWhileMaintenanceRuns_data()
    {
        QTest::addColumn<int>("work");
        QTest::newRow("backup") << int(MaintenanceGate::Work::Backup);
        QTest::newRow("restore") << int(MaintenanceGate::Work::Restore);
    }
    void callsFailWhileMaintenanceRuns()
    {
        QFETCH(int, work);
        const auto kind = MaintenanceGate::Work(work);
        TDM dm;
        QString sob;
        QVariant rec;
        QCOMPARE(dm.Login("t", "admin", "908172", sob, rec), 1);
        dm.ExecutSQL(sob, "CREATE TABLE IF NOT EXISTS gate_probe (n INT)");
        const QString busy = MaintenanceGate::busyText(kind);
        {
            auto exclusive = MaintenanceGate::instance().enterExclusive(kind, 1000);
            for (const auto &call : {std::function<void()>([&] { dm.ExecutSQL(sob, "INSERT INTO gate_probe VALUES (1)"); }),
                                     std::function<void()>([&] { dm.QuerySQL(sob, "SELECT 1"); }),
                                     std::function<void()>([&] { QString s; QVariant v; dm.Login("t", "admin", "908172", s, v); })}) {
                QString error;
                try {
                    call();
                } catch (const folioman::Error &e) {
                    error = e.text();
                }
                QCOMPARE(error, busy);
            }
        }
        const auto packet = folioman::data::packetFromBytes(dm.QuerySQL(sob, "SELECT COUNT(*) FROM gate_probe").bytes);
        QCOMPARE(packet.rows.at(0).at(0).toLongLong(), 0); // the refused insert ran nothing
        QCOMPARE(dm.ExecutSQL(sob, "INSERT INTO gate_probe VALUES (2)"), 1);
        dm.ExecutSQL(sob, "DELETE FROM gate_probe");
    }
};

FOLIOMAN_TEST_MAIN(TestDmGate)
#include "tst_dmgate.moc"
