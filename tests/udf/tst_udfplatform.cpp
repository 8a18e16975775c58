// The function libraries in the suite's own embedded server, started the way vaultkeeper
// starts it (folioman::mysql::EmbeddedServer with the suite's server options).
#include "Connection.h"
#include "EmbeddedServer.h"
#include "Error.h"
#include "Paths.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

using namespace folioman;
using namespace folioman::mysql;

class TestUdfPlatform : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        EmbeddedServer::start(win::programDir(), test::stateDir() + "/data");
    }
    void cleanupTestCase()
    {
        EmbeddedServer::stop();
    }

    void registerAndCall()
    {
        auto c = openConnection(QString());
        QString error;
        try {
            c->run("CREATE FUNCTION split RETURNS STRING SONAME 'shearfn.so'");
            c->run("CREATE FUNCTION pycode RETURNS STRING SONAME 'initialsfn.so'");
        } catch (const Error &e) {
            error = e.text();
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));

        const auto p = c->query("SELECT split('甲，乙，丙', 1, '，'), pycode('张三丰', 2)");
        QCOMPARE(p.rows.size(), 1);
        QCOMPARE(p.rows[0].value(0).toByteArray(), QByteArray("乙"));
        QCOMPARE(p.rows[0].value(1).toByteArray(), QByteArray("ZS"));
    }
};

FOLIOMAN_TEST_MAIN(TestUdfPlatform)
#include "tst_udfplatform.moc"
