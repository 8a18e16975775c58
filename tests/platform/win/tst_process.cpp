#include "Process.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace folioman::win;

class TestProcess : public QObject
{
    Q_OBJECT
private slots:
    void normalizedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper exe") << "PULSEWATCH.EXE" << "pulsewatch";
        QTest::newRow("windows path") << "C:\\Program Files\\x\\PulseWatch.exe" << "pulsewatch";
        QTest::newRow("unix path") << "/opt/folioman/vaultkeeper" << "vaultkeeper";
        QTest::newRow("exe inside name") << "a.exe.bak" << "a.exe.bak";
    }
    void normalizedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(normalizedProcessName(name), expected);
    }

    // A helper started under the given file name (a link to sleep) is found by the name in any
    // case and with or without ".exe", and is not found once it has ended. The names carry this
    // run's process id: other test runs on the machine start helpers and watchers of their own.
    void findsRunningProcess_data()
    {
        QTest::addColumn<QString>("startedAs");
        QTest::addColumn<QString>("askedFor");
        const QString id = QString::number(QCoreApplication::applicationPid());
        QTest::newRow("plain name") << "pw" + id << "PW" + id + ".EXE";
        QTest::newRow("exe name") << "pw" + id + ".exe" << "Pw" + id;
        // Longer than the 15 characters the kernel keeps in comm.
        QTest::newRow("long name") << "folioman-shutdown-watcher-" + id
                                   << "Folioman-Shutdown-Watcher-" + id + ".exe";
    }
    void findsRunningProcess()
    {
        QFETCH(QString, startedAs);
        QFETCH(QString, askedFor);
        QTemporaryDir dir;
        const QString link = dir.filePath(startedAs);
        QVERIFY(QFile::link(QStringLiteral("/bin/sleep"), link));
        QVERIFY(!ProcessRunning(askedFor));
        QProcess p;
        p.start(link, {QStringLiteral("30")});
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY(ProcessRunning(askedFor));
        QVERIFY(ProcessIds(askedFor).contains(p.processId()));
        QVERIFY(!ProcessRunning(askedFor + QStringLiteral("x")));
        p.kill();
        p.waitForFinished();
        QVERIFY(!ProcessRunning(askedFor));
    }

    // A child that has ended but was not collected yet has ended for the process list.
    void endedUncollectedChildIsNotRunning()
    {
        const QString self = QCoreApplication::applicationFilePath();
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        QVERIFY(child > 0);
        QTRY_VERIFY(QFile::exists(QStringLiteral("/proc/%1").arg(child))); // kept as a zombie
        QTest::qWait(100);
        const QList<qint64> ids = ProcessIds(self);
        QVERIFY(ids.contains(qint64(::getpid())));
        QVERIFY(!ids.contains(qint64(child)));
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
    }

    void readsAnotherProcessEnvironment()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("envprobe"));
        QVERIFY(QFile::link(QStringLiteral("/bin/sleep"), link));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FOLIOMAN_PROBE_MARK"), QStringLiteral("a=b c"));
        p.setProcessEnvironment(env);
        p.start(link, {QStringLiteral("30")});
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY(ProcessIds(QStringLiteral("envprobe")).contains(p.processId()));
        bool found = false;
        QCOMPARE(ProcessEnvironmentValue(p.processId(), QStringLiteral("FOLIOMAN_PROBE_MARK"), &found),
                 QStringLiteral("a=b c"));
        QVERIFY(found);
        QVERIFY(ProcessEnvironmentValue(p.processId(), QStringLiteral("FOLIOMAN_PROBE_MAR"), &found).isEmpty());
        QVERIFY(!found);
        p.kill();
        p.waitForFinished();
        QVERIFY(ProcessEnvironmentValue(p.processId(), QStringLiteral("FOLIOMAN_PROBE_MARK"), &found).isEmpty());
        QVERIFY(!found);
    }

    void emptyNameFindsNothing()
    {
        QVERIFY(!ProcessRunning(QString()));
        QVERIFY(!ProcessRunning(QStringLiteral(".exe")));
    }
};

FOLIOMAN_TEST_MAIN(TestProcess)
#include "tst_process.moc"
