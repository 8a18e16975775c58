// The connection factory with a MariaDB server named in the settings: a real server process
// on a private socket takes the place of the embedded one, and the install goes there.
#include "Connection.h"
#include "Database.h"
#include "EmbeddedServer.h"
#include "Error.h"
#include "Paths.h"
#include "SqlError.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

using namespace folioman;

class TestRemoteDatabase : public QObject
{
    Q_OBJECT
    QProcess server;
    QString dir;

    QStringList commonOptions() const
    {
        // A table without a primary key is refused, as a cluster that requires one refuses it.
        QStringList o{"--no-defaults", "--datadir=" + dir + "/data", "--lc-messages-dir=" + win::programPath("share"),
                      "--innodb-log-file-size=8M", "--innodb-buffer-pool-size=16M", "--innodb-force-primary-key=1"};
        if (geteuid() == 0)
            o << "--user=root";
        return o;
    }

    QString socket() const { return dir + "/mysqld.sock"; }

    void stopServer()
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(30000))
                server.kill();
            server.waitForFinished();
        }
        QFile::remove(socket()); // so that a new start is seen when its socket appears
    }

    // With accounts checked, or (the default) every connection allowed everything.
    void startServer(const QStringList &extra, bool checkAccounts = false)
    {
        const qsizetype ready = test::readFile(dir + "/server.log").count("ready for connections");
        // Never left behind, even when this test dies.
        server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        server.setStandardOutputFile(dir + "/server.log", QIODevice::Append);
        server.setStandardErrorFile(dir + "/server.log", QIODevice::Append);
        server.start("/usr/sbin/mariadbd", commonOptions() << "--socket=" + socket() << "--skip-networking"
                                                           << "--pid-file=" + dir + "/mysqld.pid" << extra
                                                           << (checkAccounts ? QStringList() : QStringList{"--skip-grant-tables"}));
        QVERIFY(server.waitForStarted());
        // Not before it is ready: a SIGTERM while it starts goes unseen.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket()) && test::readFile(dir + "/server.log").count("ready for connections") > ready, 60000);
    }

private slots:
    void initTestCase()
    {
        const QString mariadbd = "/usr/sbin/mariadbd";
        if (!QFile::exists(mariadbd))
            QSKIP("no MariaDB server program installed");
        dir = test::stateDir() + "/outside";
        QVERIFY(QDir().mkpath(dir + "/data"));
        // The server's own tables, as its installer makes them.
        QByteArray boot = "CREATE DATABASE IF NOT EXISTS mysql;\nUSE mysql;\n";
        for (const char *f : {"mysql_system_tables.sql", "mysql_performance_tables.sql", "mysql_system_tables_data.sql"})
            boot += test::readFile(win::programPath(QString("share/system/") + f));
        QProcess bootstrap;
        bootstrap.start(mariadbd, commonOptions() << "--bootstrap");
        QVERIFY(bootstrap.waitForStarted());
        bootstrap.write(boot);
        bootstrap.closeWriteChannel();
        QVERIFY(bootstrap.waitForFinished(120000));
        QVERIFY2(bootstrap.exitCode() == 0, bootstrap.readAllStandardError().constData());

        QVERIFY(QDir().mkpath(dir + "/files"));
        startServer({"--secure-file-priv=" + dir + "/files"});
        test::writeStateFile("settings.ini", ("[Database]\nSocket=" + socket() + "\nUser=folioman\n").toUtf8());
    }

    void cleanupTestCase()
    {
        db::stopDatabase();
        stopServer();
    }

    // A server whose SQL can read and write any of its files is refused before anything is
    // installed on it.
    void refusesServerWithOpenFiles()
    {
        stopServer();
        startServer({"--secure-file-priv="});
        try {
            db::startDatabase();
            QFAIL("a server with open files was taken");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains("secure_file_priv"), qPrintable(e.text()));
        }
        QVERIFY(mysql::openConnection(QString())->query("SHOW DATABASES LIKE 'folioman'").rows.isEmpty());
        stopServer();
        startServer({"--secure-file-priv=" + dir + "/files"});
    }

    void installsOnTheNamedServer()
    {
        QVERIFY(mysql::ServerAddress::fromSettings().socket.endsWith("mysqld.sock"));
        QVERIFY(db::startDatabase());
        QVERIFY(!mysql::EmbeddedServer::isRunning());
        QVERIFY(!QDir(test::stateDir() + "/data").exists());
        auto c = mysql::openConnection();
        QVERIFY(!c->isEmbedded());
        const QString version = c->query("SELECT @@version").rows.at(0).at(0).toString();
        QVERIFY2(!version.contains("embedded"), qPrintable(version));
        QCOMPARE(c->query("SELECT count(*) FROM dboper WHERE user_name='admin'").rows.at(0).at(0).toInt(), 1);
        c->execute("INSERT INTO dbusingregist (LendUser) VALUES ('外部')");
        c.reset();
        QVERIFY(!db::startDatabase()); // found, not installed again
        auto again = mysql::openConnection();
        QCOMPARE(again->query("SELECT count(*) FROM dbusingregist WHERE LendUser='外部'").rows.at(0).at(0).toInt(), 1);
        // Every table has its primary key, the categories' tables too.
        QCOMPARE(db::tablesWithoutPrimaryKey(*again), QStringList());
        QVERIFY_THROWS_EXCEPTION(mysql::SqlError, again->run("CREATE TABLE no_key (a INT)"));
    }

    // An install that fails on the way removes the database it created, so that the next
    // start installs again: here an account that may create tables but no procedures.
    void failedInstallIsRemoved()
    {
        stopServer();
        startServer({"--secure-file-priv=" + dir + "/files"}, true);
        {
            mysql::ServerAddress root;
            root.socket = socket();
            root.user = "root";
            mysql::Connection admin(QString(), root);
            admin.run("DROP DATABASE IF EXISTS folioman");
            admin.run("CREATE USER IF NOT EXISTS limited@localhost");
            admin.run("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, ALTER, INDEX, REFERENCES ON *.* TO limited@localhost");
        }
        test::writeStateFile("settings.ini", ("[Database]\nSocket=" + socket() + "\nUser=limited\n").toUtf8());
        try {
            db::startDatabase();
            QFAIL("the install should have failed");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains("1044") || e.text().contains("denied"), qPrintable(e.text()));
        }
        QVERIFY(mysql::openConnection(QString())->query("SHOW DATABASES LIKE 'folioman'").rows.isEmpty());
        test::writeStateFile("settings.ini", ("[Database]\nSocket=" + socket() + "\nUser=folioman\n").toUtf8());
        stopServer();
        startServer({"--secure-file-priv=" + dir + "/files"});
        QVERIFY(db::startDatabase());
        QCOMPARE(mysql::openConnection()->query("SELECT count(*) FROM dboper").rows.at(0).at(0).toInt(), 1);
    }

    // An install that was stopped half-way is not taken as a database: the start says what
    // to do, and once the half is gone the next start installs again.
    void halfInstallIsRefused()
    {
        {
            auto c = mysql::openConnection(QString());
            c->run("DROP DATABASE folioman");
            c->run("CREATE DATABASE folioman");
            c->run("CREATE TABLE folioman.dboper (row_id INT AUTO_INCREMENT PRIMARY KEY, user_name VARCHAR(40))");
        }
        try {
            db::startDatabase();
            QFAIL("a half install was taken");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains("不完整") && e.text().contains("DROP DATABASE folioman"), qPrintable(e.text()));
        }
        mysql::openConnection(QString())->run("DROP DATABASE folioman");
        QVERIFY(db::startDatabase());
        auto c = mysql::openConnection();
        QCOMPARE(c->query("SELECT count(*) FROM dboper WHERE user_name='admin'").rows.at(0).at(0).toInt(), 1);
        QCOMPARE(c->query("SELECT SCHEMA_COMMENT FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='folioman'")
                     .rows.at(0).at(0).toString(),
                 QString("folioman installed"));
    }
};

FOLIOMAN_TEST_MAIN(TestRemoteDatabase)
#include "tst_remote_database.moc"

