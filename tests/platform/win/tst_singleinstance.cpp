#include "Paths.h"
#include "SingleInstance.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace folioman::win;

namespace {

QString helperPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/instance_helper");
}

// Starts the helper and runs our event loop until it ends, so that this process (the first
// instance) can answer it meanwhile.
int runHelper(const QStringList &args)
{
    QProcess p;
    p.start(helperPath(), args);
    if (!p.waitForStarted())
        return -1;
    QSignalSpy finished(&p, &QProcess::finished);
    if (!finished.wait(20000)) {
        p.kill();
        p.waitForFinished();
        return -2;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondInstanceHandsItsFileToTheFirst()
    {
        SingleInstance first(QStringLiteral("foliodesk"));
        QVERIFY(first.tryBecomeFirst());
        QVERIFY(first.isFirst());
        QSignalSpy files(&first, &SingleInstance::fileRequested);
        QSignalSpy raises(&first, &SingleInstance::raiseRequested);

        const QString path = QStringLiteral("/tmp/报告 2016,final.pdf");
        QCOMPARE(runHelper({"open", "foliodesk", path, "5000"}), 0);
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0][0].toString(), path);
        QCOMPARE(raises.size(), 0);

        QCOMPARE(runHelper({"raise", "foliodesk", "5000"}), 0);
        QCOMPARE(raises.size(), 1);
        QCOMPARE(files.size(), 1);
    }

    // A second object in this process sees the lock taken, like a second program would.
    void onlyOneInstancePerName()
    {
        SingleInstance first(QStringLiteral("Global\\DCOM"));
        QVERIFY(first.tryBecomeFirst());
        SingleInstance second(QStringLiteral("Global\\DCOM"));
        QVERIFY(!second.tryBecomeFirst());
        QVERIFY(!second.isFirst());
        SingleInstance other(QStringLiteral("foliodesk"));
        QVERIFY(other.tryBecomeFirst());
    }

    // The first instance holds the lock but does not answer (its event loop is blocked here):
    // the second reports failure after its timeout, so it can open the document itself.
    void handOverWithoutAcknowledgementFails()
    {
        SingleInstance first(QStringLiteral("foliodesk"));
        QVERIFY(first.tryBecomeFirst());
        QSignalSpy files(&first, &SingleInstance::fileRequested);
        QProcess p;
        p.start(helperPath(), {"open", "foliodesk", "/tmp/a.pdf", "500"});
        QVERIFY(p.waitForFinished(10000)); // blocks our loop: nobody acknowledges
        QCOMPARE(p.exitCode(), 2);
        QCOMPARE(files.size(), 0);
    }

    void handOverWithNoFirstInstanceFails()
    {
        SingleInstance lone(QStringLiteral("nobody-here"));
        QVERIFY(!lone.handOverFile(QStringLiteral("/tmp/a.pdf"), 200));
    }

    // A first instance that was killed leaves its lock file and socket behind; the next start
    // becomes the first instance anyway and serves hand-overs.
    void killedFirstInstanceDoesNotBlock()
    {
        QProcess holder;
        holder.start(helperPath(), {"hold", "foliodesk"});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));

        SingleInstance probe(QStringLiteral("foliodesk"));
        QVERIFY(!probe.tryBecomeFirst());

        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(10000));
        QVERIFY(QFile::exists(probe.lockFileName()));
        QVERIFY(QFile::exists(probe.socketName()));

        SingleInstance next(QStringLiteral("foliodesk"));
        QVERIFY(next.tryBecomeFirst());
        QSignalSpy files(&next, &SingleInstance::fileRequested);
        QCOMPARE(runHelper({"open", "foliodesk", "/tmp/b.pdf", "5000"}), 0);
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0][0].toString(), QStringLiteral("/tmp/b.pdf"));
    }

    // Only a socket file remains (the lock was cleaned up, the socket was not).
    void leftoverSocketFileIsReplaced()
    {
        SingleInstance first(QStringLiteral("foliodesk"));
        QFile leftover(first.socketName());
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        QVERIFY(first.tryBecomeFirst());
        QSignalSpy raises(&first, &SingleInstance::raiseRequested);
        QCOMPARE(runHelper({"raise", "foliodesk", "5000"}), 0);
        QCOMPARE(raises.size(), 1);
    }

    // A peer that sends half a request is dropped after the request timeout.
    void silentPeerIsDropped()
    {
        SingleInstance first(QStringLiteral("foliodesk"));
        QVERIFY(first.tryBecomeFirst());
        QLocalSocket slow;
        slow.connectToServer(first.socketName());
        QVERIFY(slow.waitForConnected(2000));
        slow.write(QByteArray("\0\0\0\x05O", 5));
        slow.flush();
        QTest::qWait(200);
        QCOMPARE(slow.state(), QLocalSocket::ConnectedState);
        QTRY_COMPARE_WITH_TIMEOUT(slow.state(), QLocalSocket::UnconnectedState,
                                  SingleInstance::RequestTimeoutMs + 2000);
    }

    // A malformed request closes that connection only; the next hand-over still works.
    void malformedRequestIsDropped()
    {
        SingleInstance first(QStringLiteral("foliodesk"));
        QVERIFY(first.tryBecomeFirst());
        QSignalSpy raises(&first, &SingleInstance::raiseRequested);
        QLocalSocket bad;
        bad.connectToServer(first.socketName());
        QVERIFY(bad.waitForConnected(2000));
        bad.write(QByteArray("\x7f\xff\xff\xff", 4));
        bad.flush();
        QTRY_COMPARE(bad.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(runHelper({"raise", "foliodesk", "5000"}), 0);
        QCOMPARE(raises.size(), 1);
    }
};

FOLIOMAN_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
