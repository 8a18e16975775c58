// Client SQL through the real vaultkeeper cannot read or write the machine's files: LOAD_FILE,
// SELECT ... INTO OUTFILE/DUMPFILE and LOAD DATA [LOCAL] INFILE reach only <state>/dbfiles.
#include "Paths.h"
#include "TestSupport.h"
#include "VaultClient.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace folioman;
using namespace folioman::test;

class TestServerFiles : public QObject
{
    Q_OBJECT
    std::unique_ptr<com::RpcConnection> c;
    QString outside; // a folder of this run beside the state folder's dbfiles

    QString failureOf(const QString &sql)
    {
        try {
            exec(*c, sql);
        } catch (const Error &e) {
            return e.text();
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QProcess::execute(win::programPath("vaultkeeper"), {"/regserver"}), 0);
        c = logOn("files");
        exec(*c, "CREATE TABLE files_in (line TEXT)");
        outside = test::stateDir() + "/elsewhere";
        QVERIFY(QDir().mkpath(outside));
        test::writeStateFile("elsewhere/secret.txt", "秘密\n");
        test::writeStateFile("dbfiles/open.txt", "公开\n");
    }
    void cleanupTestCase() { c.reset(); }

    void readingFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("readable");
        QTest::newRow("a system file") << "/etc/passwd" << false;
        QTest::newRow("the state folder") << test::stateDir() + "/elsewhere/secret.txt" << false;
        QTest::newRow("the database folder") << test::stateDir() + "/data/folioman.installed" << false;
        QTest::newRow("a way out of dbfiles") << test::stateDir() + "/dbfiles/../elsewhere/secret.txt" << false;
        QTest::newRow("dbfiles") << test::stateDir() + "/dbfiles/open.txt" << true;
    }
    void readingFiles()
    {
        QFETCH(QString, file);
        QFETCH(bool, readable);
        const auto p = data::decodePacket(c->call("QuerySQL", {"folioman", "SELECT LOAD_FILE('" + file + "')"}));
        QCOMPARE(p.rows.size(), 1);
        QCOMPARE(p.rows.at(0).at(0).isNull(), !readable);

        exec(*c, "DELETE FROM files_in");
        const QString load = failureOf("LOAD DATA INFILE '" + file + "' INTO TABLE files_in");
        QCOMPARE(load.isEmpty(), readable);
        if (!readable)
            QVERIFY2(load.contains("secure-file-priv") || load.contains("secure_file_priv"), qPrintable(load));
        QCOMPARE(scalar(*c, "SELECT count(*) FROM files_in"), readable ? 1 : 0);
        // The client side of LOAD DATA LOCAL is off: it would read this program's files.
        QVERIFY(!failureOf("LOAD DATA LOCAL INFILE '" + file + "' INTO TABLE files_in").isEmpty());
        QCOMPARE(scalar(*c, "SELECT count(*) FROM files_in"), readable ? 1 : 0);
    }

    void writingFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("writable");
        QTest::newRow("tmp") << QString("/tmp/folioman-outfile-%1.txt").arg(QCoreApplication::applicationPid()) << false;
        QTest::newRow("the state folder") << test::stateDir() + "/elsewhere/out.txt" << false;
        QTest::newRow("a way out of dbfiles") << test::stateDir() + "/dbfiles/../elsewhere/up.txt" << false;
        QTest::newRow("dbfiles") << test::stateDir() + "/dbfiles/out.txt" << true;
    }
    void writingFiles()
    {
        QFETCH(QString, file);
        QFETCH(bool, writable);
        for (const char *into : {"OUTFILE", "DUMPFILE"}) {
            QFile::remove(file);
            const QString failure = failureOf(QString("SELECT 'x' INTO %1 '%2'").arg(into, file));
            QCOMPARE(failure.isEmpty(), writable);
            QCOMPARE(QFile::exists(file), writable);
            if (!writable)
                QVERIFY2(failure.contains("secure-file-priv") || failure.contains("secure_file_priv"), qPrintable(failure));
        }
        QFile::remove(file);
    }
};

FOLIOMAN_TEST_MAIN(TestServerFiles)
#include "tst_serverfiles.moc"
