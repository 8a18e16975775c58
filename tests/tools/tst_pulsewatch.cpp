// The shutdown watcher: its notice in process with a probe of the test's own, and the real
// program watching real processes of this run's state folder only (other test runs on the
// machine have servers of their own running).
#include "Paths.h"
#include "Process.h"
#include "ServerProbe.h"
#include "TestSupport.h"
#include "frBusy.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

using namespace folioman;
using folioman::tools::TfrBusy;

namespace {

QString watcherPath()
{
    return win::programPath(QStringLiteral("pulsewatch"));
}

// A server stand-in (a copy of sleep under the server's name, as given) that runs with state
// folder home.
void startFakeServer(QProcess &p, const QString &home, const QString &name = QStringLiteral("vaultkeeper"))
{
    const QString fake = test::stateDir() + QStringLiteral("/fake/") + name;
    QDir().mkpath(QFileInfo(fake).path());
    if (!QFile::exists(fake))
        QFile::copy(QStringLiteral("/bin/sleep"), fake);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FOLIOMAN_HOME"), home);
    p.setProcessEnvironment(env);
    p.start(fake, {QStringLiteral("30")});
}

// The real watcher with its watch narrowed to state folder home.
void startWatcher(QProcess &p, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FOLIOMAN_HOME"), home);
    env.insert(QString::fromLatin1(tools::WatchScopeVariable), QStringLiteral("home"));
    p.setProcessEnvironment(env);
    p.start(watcherPath(), {});
}

} // namespace

class TestPulseWatch : public QObject
{
    Q_OBJECT
private slots:
    void noticeLooksAsItShould()
    {
        TfrBusy form([] { return true; });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), QSize(340, 145));
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(form.windowFlags() & Qt::Tool); // no task-bar button
        QCOMPARE(form.palette().color(QPalette::Window), QColor(0x20, 0x58, 0x77));
        QCOMPARE(qRound(form.windowOpacity() * 255), 230);
        QCOMPARE(form.Label1->text(), QStringLiteral("正在关闭数据库..."));
        QCOMPARE(form.Label1->pos(), QPoint(77, 54));
        QCOMPARE(form.Label1->font().pixelSize(), 19);
        QVERIFY(form.Label1->font().bold());
        QCOMPARE(form.Label1->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(form.Timer1->interval(), 500);
        // The outline is rounded: the corners are cut, the middle of each edge is not.
        QVERIFY(!form.mask().contains(QPoint(0, 0)));
        QVERIFY(!form.mask().contains(QPoint(339, 144)));
        QVERIFY(form.mask().contains(QPoint(170, 2)));
        QVERIFY(form.mask().contains(QPoint(2, 72)));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QVERIFY(qAbs(form.geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(form.geometry().center().y() - screen.center().y()) <= 1);
    }

    // It asks every half second and closes at the first answer that no server is left.
    void closesOnceNoServerIsLeft()
    {
        int asked = 0;
        int runningFor = 3;
        QElapsedTimer clock;
        TfrBusy form([&] {
            ++asked;
            return runningFor-- > 0;
        });
        clock.start();
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 10000);
        QCOMPARE(asked, 4);
        QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!form.timedOut());
    }

    // A server that never ends does not keep the notice past its limit.
    void endsAfterItsLimitWhileTheServerHangs()
    {
        int asked = 0;
        TfrBusy form(
            [&] {
                ++asked;
                return true;
            },
            1200);
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 10000);
        QVERIFY(form.timedOut());
        QCOMPARE(asked, 3);
    }

    // Narrowed to a state folder, only that folder's servers are seen; a fake server of another
    // folder is not, and neither is one that has ended.
    void narrowedProbeSeesItsOwnFolderOnly()
    {
        const QString mine = test::stateDir() + QStringLiteral("/mine");
        const QString other = test::stateDir() + QStringLiteral("/other");
        QDir().mkpath(mine);
        QDir().mkpath(other);
        QProcess server;
        startFakeServer(server, other);
        QVERIFY(server.waitForStarted());
        const auto stop = qScopeGuard([&] {
            server.kill();
            server.waitForFinished();
        });
        QTRY_VERIFY(tools::processesOfHome(QStringLiteral("vaultkeeper"), other).contains(server.processId()));
        QVERIFY(!tools::processesOfHome(QStringLiteral("vaultkeeper"), mine).contains(server.processId()));

        qputenv("FOLIOMAN_HOME", QFile::encodeName(mine));
        qputenv(tools::WatchScopeVariable, "home");
        const auto restore = qScopeGuard([] {
            qputenv("FOLIOMAN_HOME", QFile::encodeName(test::stateDir()));
            qunsetenv(tools::WatchScopeVariable);
        });
        QVERIFY(!tools::serverRunning());
        qputenv("FOLIOMAN_HOME", QFile::encodeName(other));
        QVERIFY(tools::serverRunning());
        server.kill();
        server.waitForFinished();
        QVERIFY(!tools::serverRunning());

        // A folder removed while its server ended (a test's, cleaned up after it) has no server
        // left, and watching it does not make it again.
        QVERIFY(QDir(other).removeRecursively());
        QVERIFY(!tools::serverRunning());
        QVERIFY(!QFileInfo::exists(other));
    }

    // Without a server of its folder the real watcher ends at its first tick, with code 0.
    void realWatcherEndsAtOnceWithoutServer()
    {
        const QString home = test::stateDir() + QStringLiteral("/empty");
        QDir().mkpath(home);
        QProcess watcher;
        QElapsedTimer clock;
        clock.start();
        startWatcher(watcher, home);
        QVERIFY(watcher.waitForStarted());
        QVERIFY(watcher.waitForFinished(10000));
        QCOMPARE(watcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(watcher.exitCode(), 0);
        QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
    }

    // The real watcher stays while a server of its folder runs, whatever the letter case of its
    // name, and ends by itself after it.
    void realWatcherStaysWhileTheServerRuns()
    {
        const QString home = test::stateDir() + QStringLiteral("/busy");
        QDir().mkpath(home);
        QProcess server;
        startFakeServer(server, home, QStringLiteral("VaultKeeper.EXE"));
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY(tools::processesOfHome(QStringLiteral("vaultkeeper"), home).contains(server.processId()));
        QProcess watcher;
        startWatcher(watcher, home);
        QVERIFY(watcher.waitForStarted());
        QVERIFY(!watcher.waitForFinished(2500)); // five ticks, still there
        QVERIFY(win::ProcessIds(QStringLiteral("pulsewatch.exe")).contains(watcher.processId()));
        server.kill();
        server.waitForFinished();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(watcher.waitForFinished(10000));
        QCOMPARE(watcher.exitCode(), 0);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    // The real server, started for a client that never comes, ends after its grace time and
    // starts the real watcher from the program folder. A second server of the folder (a
    // stand-in) holds the watcher on screen past the real one's end, so that it is seen for
    // certain; once that one has gone too, the watcher ends by itself.
    void realServerExitStartsTheRealWatcher()
    {
        const QString home = test::stateDir() + QStringLiteral("/server");
        test::writeStateFile(QStringLiteral("server/settings.ini"), "[Server]\nFirstClientGraceSeconds=1\n");
        QProcess second;
        startFakeServer(second, home);
        QVERIFY(second.waitForStarted());
        const auto stopSecond = qScopeGuard([&] {
            second.kill();
            second.waitForFinished();
        });

        QProcess server;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FOLIOMAN_HOME"), home);
        env.insert(QString::fromLatin1(tools::WatchScopeVariable), QStringLiteral("home"));
        server.setProcessEnvironment(env);
        server.start(win::programPath(QStringLiteral("vaultkeeper")), {QStringLiteral("-Embedding")});
        QVERIFY(server.waitForStarted());
        QVERIFY(tools::processesOfHome(QStringLiteral("pulsewatch"), home).isEmpty());
        // The first start makes the database, which can take a while on a busy machine.
        QVERIFY(server.waitForFinished(240000));
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);

        QList<qint64> watchers;
        QTRY_VERIFY_WITH_TIMEOUT(!(watchers = tools::processesOfHome(QStringLiteral("pulsewatch"), home)).isEmpty(),
                                 10000);
        QCOMPARE(watchers.size(), 1);
        const qint64 pid = watchers.first();
        // Started by the server with no arguments and in the program folder.
        QByteArray commandLine;
        QTRY_VERIFY(!(commandLine = test::readFile(QStringLiteral("/proc/%1/cmdline").arg(pid))).isEmpty());
        QCOMPARE(commandLine, watcherPath().toUtf8() + '\0');
        QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(pid)), win::programDir());
        QTest::qWait(1200); // more than two ticks: the stand-in still runs
        QVERIFY(win::ProcessIds(QStringLiteral("pulsewatch")).contains(pid));

        second.kill();
        second.waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(!win::ProcessIds(QStringLiteral("pulsewatch")).contains(pid), 10000);
        QVERIFY(tools::processesOfHome(QStringLiteral("pulsewatch"), home).isEmpty());
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestPulseWatch)
#include "tst_pulsewatch.moc"
