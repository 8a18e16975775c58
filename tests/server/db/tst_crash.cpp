// The database after an unclean end: real processes killed right after each kind of DDL, then
// started again with every committed row there; vaultkeeper ended by the signals of a logout,
// Ctrl+C or a lost terminal, which take its clean way out; a database that cannot start says why.
#include "EmbeddedServer.h"
#include "Error.h"
#include "Paths.h"
#include "TestSupport.h"
#include "VaultClient.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <memory>

#include <sys/prctl.h>
#include <sys/wait.h>

using namespace folioman;
using folioman::com::RpcConnection;
using namespace folioman::test;

namespace {

struct Run
{
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
};

Run runWorker(const QString &home, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FOLIOMAN_HOME", home);
    p.setProcessEnvironment(env);
    p.start(win::programPath("tst_crash_worker"), args);
    Run r;
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        r.err = "timed out";
        return r;
    }
    r.exitCode = p.exitCode();
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

qint64 databasePid(const QString &home)
{
    QFile f(home + "/run/db/mariadbd.pid");
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

} // namespace

class TestCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists("/usr/sbin/mariadbd"));
        QCOMPARE(QProcess::execute(win::programPath("vaultkeeper"), {"/regserver"}), 0);
    }

    // ---- a process of the database layer killed right after DDL ------------------------

    void killedAfterDdl_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("tables"); // tables named after the tag that must be there
        for (const char *how : {"kill", "term", "powercut"}) {
            QTest::addRow("install, %s", how) << "install" << how << 0;
            QTest::addRow("category, %s", how) << "category" << how << 1;
            QTest::addRow("rename, %s", how) << "rename" << how << 1;
            QTest::addRow("alter, %s", how) << "alter" << how << 1;
            QTest::addRow("restore, %s", how) << "restore" << how << 1;
        }
    }
    void killedAfterDdl()
    {
        QFETCH(QString, kind);
        QFETCH(QString, how);
        QFETCH(int, tables);
        const QString tag = kind + "_" + how;
        const QString home = test::stateDir() + "/" + tag;
        QVERIFY(QDir().mkpath(home));
        if (kind != "install") { // a database that was installed and stopped before
            const Run first = runWorker(home, {"check", "nothing"});
            QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        }

        const Run ddl = runWorker(home, {"ddl", kind, tag, how});
        QVERIFY2(ddl.crashed && ddl.out == "committed", qPrintable(ddl.out + "\n" + ddl.err));
        const qint64 server = databasePid(home);
        QVERIFY(server > 0);
        if (how != "powercut") // left to itself, the server still ends: its starter is gone
            QTRY_VERIFY_WITH_TIMEOUT(!alive(server), 60000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!alive(server), 10000);

        const Run check = runWorker(home, {"check", tag});
        QVERIFY2(check.exitCode == 0, qPrintable(check.err));
        QCOMPARE(check.out, QString("rows=1 tables=%1").arg(tables));
        // And once more after that clean stop.
        QCOMPARE(runWorker(home, {"check", tag}).out, QString("rows=1 tables=%1").arg(tables));
    }

    // A server on the folder whose starter is gone and which never took the stop request is
    // stopped at the next start; one whose starter still runs is left to it, and the start
    // says who holds the folder.
    void leftoverServerIsStopped()
    {
        const QString home = test::stateDir() + "/leftover";
        QVERIFY(QDir().mkpath(home));
        QCOMPARE(runWorker(home, {"check", "x"}).exitCode, 0);
        const QString log = home + "/run/db/mariadbd.log";
        const QStringList options = mysql::serverOptions(win::programDir(), home + "/data");

        const qsizetype ready = test::readFile(log).count("ready for connections");
        qint64 orphan = 0;
        QVERIFY(QProcess::startDetached("/usr/sbin/mariadbd", options, QString(), &orphan));
        const auto noOrphanLeft = qScopeGuard([&] {
            if (alive(orphan))
                ::kill(pid_t(orphan), SIGKILL);
        });
        QTRY_VERIFY_WITH_TIMEOUT(test::readFile(log).count("ready for connections") > ready, 60000);
        QCOMPARE(databasePid(home), orphan);
        const Run after = runWorker(home, {"check", "x"});
        QVERIFY2(after.exitCode == 0, qPrintable(after.err));
        QCOMPARE(after.out, QString("rows=0 tables=0"));
        QVERIFY(!alive(orphan));

        QProcess held; // started by this process, which still runs
        held.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        const qsizetype readyBefore = test::readFile(log).count("ready for connections");
        held.start("/usr/sbin/mariadbd", options);
        QVERIFY(held.waitForStarted());
        test::writeStateFile("leftover/run/db/starter.pid", QByteArray::number(QCoreApplication::applicationPid()));
        // Ready, so that the stop request at the end is seen (one while it starts is not).
        QTRY_VERIFY_WITH_TIMEOUT(test::readFile(log).count("ready for connections") > readyBefore, 60000);
        QCOMPARE(databasePid(home), held.processId());
        const Run refused = runWorker(home, {"check", "x"});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("正由另一程序") && refused.err.contains(QString::number(QCoreApplication::applicationPid())),
                 qPrintable(refused.err));
        QVERIFY(alive(held.processId()));
        held.terminate();
        QVERIFY(held.waitForFinished(60000));
    }

    // ---- vaultkeeper ended while a client works -----------------------------------------

    void vaultkeeperEnded_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("clean"); // the clean way writes every session's logout row
        QTest::newRow("kill -9") << "kill" << int(SIGKILL) << false;
        QTest::newRow("kill -9 with its database") << "powercut" << int(SIGKILL) << false;
        QTest::newRow("SIGTERM") << "term" << int(SIGTERM) << true;
        QTest::newRow("SIGINT") << "int" << int(SIGINT) << true;
        QTest::newRow("SIGHUP") << "hup" << int(SIGHUP) << true;
    }
    void vaultkeeperEnded()
    {
        QFETCH(QString, how);
        QFETCH(int, signal);
        QFETCH(bool, clean);
        const QString tag = "vk_" + how;
        auto c = logOn(tag);
        exec(*c, QString("CREATE TABLE crash_%1_old (row_id INT AUTO_INCREMENT PRIMARY KEY, v INT)").arg(tag));
        exec(*c, QString("INSERT INTO crash_%1_old (v) VALUES (1), (2)").arg(tag));
        exec(*c, QString("RENAME TABLE crash_%1_old TO crash_%1").arg(tag));
        exec(*c, QString("ALTER TABLE crash_%1 ADD COLUMN w INT NULL").arg(tag));
        QCOMPARE(exec(*c, QString("INSERT INTO dbusingregist (LendUser) VALUES ('%1')").arg(tag)), 1);
        const qint64 vk = vaultkeeperPid();
        const qint64 server = databasePid(test::stateDir());
        QVERIFY(vk > 0 && alive(server));
        if (how == "powercut")
            ::kill(pid_t(server), SIGKILL);
        ::kill(pid_t(vk), signal);
        QTRY_VERIFY_WITH_TIMEOUT(gone(vk), 60000); // its single-instance lock is free only then
        QTRY_VERIFY_WITH_TIMEOUT(!alive(server), 60000); // never left behind
        c.reset();

        auto again = logOn(tag + "_check");
        QCOMPARE(scalar(*again, QString("SELECT count(*) FROM dbusingregist WHERE LendUser='%1'").arg(tag)), 1);
        QCOMPARE(scalar(*again, QString("SELECT count(*) FROM crash_%1 WHERE w IS NULL").arg(tag)), 2);
        QCOMPARE(scalar(*again, QString("SELECT count(*) FROM dbloginlog WHERE id='%1' AND eventlog='退出系统'").arg(tag)),
                 clean ? 1 : 0);
        again.reset(); // its last client gone, the server ends by itself
        QTRY_VERIFY_WITH_TIMEOUT(vaultkeeperPid() == 0, 60000);
    }

    // A server whose data cannot be read: the start says why and what to do, and the process
    // ends by itself instead of aborting.
    void unreadableDatabaseSaysWhy()
    {
        const QString home = test::stateDir() + "/broken";
        QVERIFY(QDir().mkpath(home));
        QCOMPARE(runWorker(home, {"check", "x"}).exitCode, 0);
        QFile data(home + "/data/ibdata1");
        QVERIFY(data.open(QIODevice::ReadWrite));
        QVERIFY(data.write(QByteArray(int(data.size()), '\x5a')) > 0);
        data.close();
        const Run r = runWorker(home, {"check", "x"});
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("数据库服务器无法启动"), qPrintable(r.err));
        QVERIFY2(r.err.contains("[ERROR]"), qPrintable(r.err)); // the server's own reason
        QVERIFY2(r.err.contains(home + "/run/db/mariadbd.log"), qPrintable(r.err));
        QVERIFY2(r.err.contains("从备份恢复"), qPrintable(r.err));
        QCOMPARE(databasePid(home), 0);
    }

    // The same through vaultkeeper: its clients learn why, and it still ends by itself.
    void vaultkeeperWithUnreadableDatabase()
    {
        QCOMPARE(vaultkeeperPid(), 0);
        test::writeStateFile("settings.ini", "[Server]\nFirstClientGraceSeconds=2\n");
        QFile data(test::stateDir() + "/data/ibdata1");
        QVERIFY(data.open(QIODevice::ReadWrite));
        QVERIFY(data.write(QByteArray(int(data.size()), '\x5a')) > 0);
        data.close();
        try {
            logOn("broken");
            QFAIL("a logon without a database");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains("数据库服务器无法启动") && e.text().contains("mariadbd.log"), qPrintable(e.text()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(vaultkeeperPid() == 0, 60000);
        QCOMPARE(databasePid(test::stateDir()), 0);
    }
};

FOLIOMAN_TEST_MAIN(TestCrash)
#include "tst_crash.moc"
