// The logon window without a server: the refusals before any server contact, the remembered
// accounts and passwords, and the old scrambled values in the settings file.
#include "FormWidgets.h"
#include "TestSupport.h"
#include "ClientFixture.h"

#include "ButtonEdit.h"
#include "ClientGlobals.h"
#include "ClientSettings.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "LiBox.h"
#include "PNGButton.h"
#include "Paths.h"
#include "Process.h"
#include "Scramble.h"
#include "cDM.h"
#include "fmLogon.h"
#include "fmShowTop.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>

using folioman::test::formWidget;

using namespace folioman::kit;

using folioman::win::TIniFile;
using namespace folioman::client;

class TestLogon : public QObject
{
    Q_OBJECT

    folioman::test::ClientFixture m_fx;

    static QString iniPath() { return folioman::test::ClientFixture::iniPath(); }

    static void click(TPNGButton *b)
    {
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }

private slots:
    void initTestCase()
    {
        m_fx.start();
    }

    void cleanupTestCase()
    {
        m_fx.stop();
    }

    void init()
    {
        QFile::remove(iniPath());
        m_fx.vault.kept.clear();
        m_fx.vault.answers = true;
        m_fx.toasts.clear();
        folioman::win::dialogs::clear();
        CloseTips();
    }

    void firstOpenWritesThreeKeys()
    {
        TfmLogon form;
        const TIniFile ini(iniPath());
        QCOMPARE(ini.ReadSection(SecSystem).size(), 3);
        QCOMPARE(ini.ReadString(SecSystem, QStringLiteral("帐号"), QString()), QStringLiteral("admin"));
        QVERIFY(ini.ValueExists(SecSystem, QStringLiteral("密码")));
        QCOMPARE(ini.ReadString(SecSystem, QStringLiteral("当前版本"), QString()), QStringLiteral("0"));
        QCOMPARE(form.windowTitle(), QStringLiteral("卷宗通"));
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void onlyOneLogonWindowAtATime()
    {
        TfmLogon open;
        QElapsedTimer t;
        t.start();
        QVERIFY(!ExecuteLogon());
        QVERIFY(t.elapsed() < 1000);
    }

    void refusesBeforeContactingTheServer_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("focused");
        QTest::newRow("no account") << "" << "secret" << "请输入用户名!" << "edtUser";
        QTest::newRow("no password") << "admin" << "" << "请输入用户密码!" << "editPW";
    }

    void refusesBeforeContactingTheServer()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        TfmLogon form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        formWidget<TButtonEdit>(&form, "edtUser")->setText(account);
        formWidget<TButtonEdit>(&form, "editPW")->setText(password);
        click(formWidget<TPNGButton>(&form, "btLogin"));
        QCOMPARE(m_fx.toasts.size(), 1);
        QTEST(m_fx.toasts.at(0).first, "toast");
        QCOMPARE(m_fx.toasts.at(0).second, 2500);
        QTEST(QApplication::focusWidget()->objectName(), "focused");
        QVERIFY(!cDM->DCOMCon.isOpen());
        QVERIFY(!form.accepted());
        QVERIFY(form.isVisible());
    }

    void refusedWhileTheShutdownWatcherRuns()
    {
        // A process called pulsewatch: a copy of sleep under that name.
        const QString watcher = folioman::win::statePath(QStringLiteral("bin/pulsewatch"));
        QDir().mkpath(QFileInfo(watcher).path());
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), watcher));
        QProcess running;
        running.start(watcher, {QStringLiteral("30")});
        QVERIFY(running.waitForStarted());
        setShutdownWatcherProbe({}); // the real process list
        const auto restore = qScopeGuard([] { setShutdownWatcherProbe([] { return false; }); });
        QVERIFY(ShutdownWatcherRunning());

        TfmLogon form;
        formWidget<TButtonEdit>(&form, "edtUser")->setText(QStringLiteral("admin"));
        formWidget<TButtonEdit>(&form, "editPW")->setText(QStringLiteral("908172"));
        click(formWidget<TPNGButton>(&form, "btLogin"));
        running.kill();
        running.waitForFinished();
        QCOMPARE(m_fx.toasts.size(), 1);
        QCOMPARE(m_fx.toasts.at(0).first, QStringLiteral("稍等一会，上次启动数据库正在退出"));
        QCOMPARE(m_fx.toasts.at(0).second, 2500);
        QVERIFY(!cDM->DCOMCon.isOpen());
        QVERIFY(folioman::win::dialogs::shown().isEmpty());
        QVERIFY(formWidget<QLabel>(&form, "Label0")->isHidden());
    }

    // Narrowed to the state folder (as the test runner and a machine with several installations
    // do), a watcher of another folder's server does not hold up this client's logon.
    void watcherOfAnotherStateFolder_data()
    {
        QTest::addColumn<QByteArray>("scope");
        QTest::addColumn<bool>("counts");
        QTest::newRow("whole machine") << QByteArray() << true;
        QTest::newRow("own state folder") << QByteArray("home") << false;
    }

    void watcherOfAnotherStateFolder()
    {
        QFETCH(QByteArray, scope);
        const QString watcher = folioman::win::statePath(QStringLiteral("other/bin/pulsewatch"));
        QDir().mkpath(QFileInfo(watcher).path());
        QFile::remove(watcher);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), watcher));
        QProcess running;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FOLIOMAN_HOME"), folioman::win::statePath(QStringLiteral("other")));
        running.setProcessEnvironment(env);
        running.start(watcher, {QStringLiteral("30")});
        QVERIFY(running.waitForStarted());
        const QByteArray before = qgetenv(folioman::win::ShutdownWatchScopeVariable);
        qputenv(folioman::win::ShutdownWatchScopeVariable, scope);
        setShutdownWatcherProbe({}); // the real process list
        const auto restore = qScopeGuard([&] {
            qputenv(folioman::win::ShutdownWatchScopeVariable, before);
            setShutdownWatcherProbe([] { return false; });
            running.kill();
            running.waitForFinished();
        });
        QTRY_VERIFY(folioman::win::ProcessIds(QStringLiteral("pulsewatch")).contains(running.processId()));
        QTEST(ShutdownWatcherRunning(), "counts");
    }

    // The real watcher, kept on screen by a server of this state folder (a copy of sleep named
    // vaultkeeper), turns the logon away; once that server has gone it ends by itself.
    void refusedWhileTheRealShutdownWatcherRuns()
    {
        const QString server = folioman::win::statePath(QStringLiteral("fake/vaultkeeper"));
        QDir().mkpath(QFileInfo(server).path());
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), server));
        QProcess serverProcess;
        serverProcess.start(server, {QStringLiteral("60")});
        QVERIFY(serverProcess.waitForStarted());
        QProcess watcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FOLIOMAN_PULSEWATCH_SCOPE"), QStringLiteral("home"));
        watcher.setProcessEnvironment(env);
        watcher.start(folioman::win::programPath(QStringLiteral("pulsewatch")), {});
        QVERIFY(watcher.waitForStarted());
        const auto stop = qScopeGuard([&] {
            serverProcess.kill();
            serverProcess.waitForFinished();
            if (!watcher.waitForFinished(10000))
                watcher.kill(), watcher.waitForFinished();
            setShutdownWatcherProbe([] { return false; });
        });
        // Any process of that name counts, as in an installation; this one is ours.
        setShutdownWatcherProbe({});
        QTRY_VERIFY(folioman::win::ProcessIds(QStringLiteral("pulsewatch")).contains(watcher.processId()));
        QVERIFY(!watcher.waitForFinished(1500)); // it stays while the server runs

        TfmLogon form;
        formWidget<TButtonEdit>(&form, "edtUser")->setText(QStringLiteral("admin"));
        formWidget<TButtonEdit>(&form, "editPW")->setText(QStringLiteral("908172"));
        click(formWidget<TPNGButton>(&form, "btLogin"));
        QCOMPARE(m_fx.toasts.size(), 1);
        QCOMPARE(m_fx.toasts.at(0).first, QStringLiteral("稍等一会，上次启动数据库正在退出"));
        QVERIFY(!cDM->DCOMCon.isOpen());
        QCOMPARE(watcher.state(), QProcess::Running);

        serverProcess.kill();
        serverProcess.waitForFinished();
        QVERIFY(watcher.waitForFinished(10000));
        QCOMPARE(watcher.exitCode(), 0);
    }

    void serverThatCannotBeReachedIsShownAndTheWindowStays()
    {
        // Nothing is registered in this state folder: opening the connection fails.
        TfmLogon form;
        form.show();
        formWidget<TButtonEdit>(&form, "edtUser")->setText(QStringLiteral("admin"));
        formWidget<TButtonEdit>(&form, "editPW")->setText(QStringLiteral("908172"));
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        click(formWidget<TPNGButton>(&form, "btLogin"));
        const auto shown = folioman::win::dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).caption, QStringLiteral("档案管理"));
        QVERIFY(!shown.at(0).text.isEmpty());
        QVERIFY(form.isVisible());
        QVERIFY(!form.accepted());
        QCOMPARE(formWidget<QLabel>(&form, "Label0")->text(), QStringLiteral("正在启动数据库..."));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void remembersPasswordsOfLongAccountsOnly()
    {
        TIniFile ini(iniPath());
        ini.WriteString(SecSystem, QStringLiteral("帐号"), QString());
        ini.WriteString(SecAccounts, QStringLiteral("abcd"), QString());
        ini.WriteString(SecAccounts, QStringLiteral("abc"), QString());
        m_fx.vault.kept = {{QStringLiteral("abcd"), QStringLiteral("pw4")}, {QStringLiteral("abc"), QStringLiteral("pw3")}};
        TfmLogon form;
        QCOMPARE(formWidget<TLiBox>(&form, "ListBox1")->count(), 2);
        QVERIFY(formWidget<QCheckBox>(&form, "CheckBox1")->isChecked());
        QTest::keyClicks(formWidget<TButtonEdit>(&form, "edtUser"), QStringLiteral("abc"));
        QCOMPARE(formWidget<TButtonEdit>(&form, "editPW")->text(), QString());
        QTest::keyClicks(formWidget<TButtonEdit>(&form, "edtUser"), QStringLiteral("d"));
        QCOMPARE(formWidget<TButtonEdit>(&form, "editPW")->text(), QStringLiteral("pw4"));
        QVERIFY(formWidget<TButtonEdit>(&form, "editPW")->buttonVisible());
        // The clear button empties the password and hides itself.
        click(formWidget<TButtonEdit>(&form, "editPW")->button());
        QCOMPARE(formWidget<TButtonEdit>(&form, "editPW")->text(), QString());
        QVERIFY(!formWidget<TButtonEdit>(&form, "editPW")->buttonVisible());

        formWidget<TButtonEdit>(&form, "edtUser")->clear();
        formWidget<QCheckBox>(&form, "CheckBox1")->setChecked(false);
        QTest::keyClicks(formWidget<TButtonEdit>(&form, "edtUser"), QStringLiteral("abcd"));
        QCOMPARE(formWidget<TButtonEdit>(&form, "editPW")->text(), QString());
    }

    void oldScrambledPasswordIsTakenOverOnce()
    {
        const QString scrambled = scramblePassword(QStringLiteral("s3cret"));
        TIniFile ini(iniPath());
        ini.WriteString(SecSystem, QStringLiteral("帐号"), QStringLiteral("clerk"));
        ini.WriteString(SecSystem, QStringLiteral("密码"), scrambled);
        ini.WriteString(SecAccounts, QStringLiteral("clerk"), scrambled);
        {
            TfmLogon form;
            QCOMPARE(formWidget<TButtonEdit>(&form, "edtUser")->text(), QStringLiteral("clerk"));
            QCOMPARE(formWidget<TButtonEdit>(&form, "editPW")->text(), QStringLiteral("s3cret"));
        }
        QCOMPARE(m_fx.vault.kept.value(QStringLiteral("clerk")), QStringLiteral("s3cret"));
        ini.Reload();
        QCOMPARE(ini.ReadString(SecSystem, QStringLiteral("密码"), QStringLiteral("x")), QString());
        QCOMPARE(ini.ReadString(SecAccounts, QStringLiteral("clerk"), QStringLiteral("x")), QString());
        QVERIFY(!folioman::test::readFile(iniPath()).contains(scrambled.toLatin1()));

        // Without a keyring the old value is still erased; the password is then not kept.
        m_fx.vault.kept.clear();
        m_fx.vault.answers = false;
        ini.WriteString(SecAccounts, QStringLiteral("clerk"), scrambled);
        QCOMPARE(RememberedPassword(QStringLiteral("clerk")), QStringLiteral("s3cret"));
        QCOMPARE(RememberedPassword(QStringLiteral("clerk")), QString());
        QVERIFY(!folioman::test::readFile(iniPath()).contains(scrambled.toLatin1()));
    }

    void keyringThatDoesNotAnswerKeepsNothing()
    {
        // No session bus: the desktop keyring cannot be reached and nothing falls back to a file.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        KeychainVault keychain(2000);
        QVERIFY(!keychain.store(QStringLiteral("admin"), QStringLiteral("908172")));
        QVERIFY(!keychain.load(QStringLiteral("admin")).has_value());
        const QStringList left = QDir(folioman::test::stateDir()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QString &name : left)
            QVERIFY2(!folioman::test::readFile(folioman::win::statePath(name)).contains("908172"), qPrintable(name));
    }

    void keysOfThePasswordEdit()
    {
        TfmLogon form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        formWidget<TButtonEdit>(&form, "editPW")->setFocus();
        QTest::keyClick(formWidget<TButtonEdit>(&form, "editPW"), Qt::Key_A);
        QVERIFY(formWidget<QLabel>(&form, "Label0")->isHidden());
        QTest::keyClick(formWidget<TButtonEdit>(&form, "editPW"), Qt::Key_A, Qt::NoModifier);
        QTest::keyEvent(QTest::Release, formWidget<TButtonEdit>(&form, "editPW"), 'A');
        QVERIFY(formWidget<QLabel>(&form, "Label0")->isVisible());
        QCOMPARE(formWidget<QLabel>(&form, "Label0")->text(), QStringLiteral("当前键盘处于大写状态"));
        QTest::keyEvent(QTest::Release, formWidget<TButtonEdit>(&form, "editPW"), 'b');
        QVERIFY(formWidget<QLabel>(&form, "Label0")->isHidden());

        QTest::keyClick(formWidget<TButtonEdit>(&form, "edtUser"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), formWidget<TButtonEdit>(&form, "editPW"));
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QVERIFY(!form.accepted());
    }

    void dropButtonOffersTheRememberedAccounts()
    {
        TIniFile ini(iniPath());
        ini.WriteString(SecSystem, QStringLiteral("帐号"), QString());
        ini.WriteString(SecAccounts, QStringLiteral("first"), QString());
        ini.WriteString(SecAccounts, QStringLiteral("second"), QString());
        TfmLogon form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        click(formWidget<TButtonEdit>(&form, "edtUser")->button());
        QVERIFY(formWidget<TLiBox>(&form, "ListBox1")->isVisible());
        QCOMPARE(formWidget<TLiBox>(&form, "ListBox1")->x(), formWidget<TButtonEdit>(&form, "edtUser")->x());
        const QRect second = formWidget<TLiBox>(&form, "ListBox1")->ItemRect(1, formWidget<TLiBox>(&form, "ListBox1")->wholeItem());
        QTest::mouseClick(formWidget<TLiBox>(&form, "ListBox1")->viewport(), Qt::LeftButton, {}, second.center());
        QVERIFY(formWidget<TLiBox>(&form, "ListBox1")->isHidden());
        QCOMPARE(formWidget<TButtonEdit>(&form, "edtUser")->text(), QStringLiteral("second"));
    }

    void openAccountListHidesThePasswordHint()
    {
        TIniFile ini(iniPath());
        ini.WriteString(SecSystem, QStringLiteral("帐号"), QString());
        ini.WriteString(SecAccounts, QStringLiteral("first"), QString());
        TfmLogon form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto hintPixels = [&form] {
            // The grey of the hint, in the part of the password field the list leaves open.
            const QRect field = formWidget<TButtonEdit>(&form, "editPW")->geometry().adjusted(3, 3, -3, -3); // inside its frame
            const QRect list = formWidget<TLiBox>(&form, "ListBox1")->isVisible() ? formWidget<TLiBox>(&form, "ListBox1")->geometry() : QRect();
            const QImage shot = formWidget<QWidget>(&form, "Panel1")->grab().toImage();
            int grey = 0;
            for (int y = field.top(); y <= field.bottom(); ++y)
                for (int x = field.left(); x <= field.right(); ++x)
                    if (!list.contains(x, y) && qAbs(qGray(shot.pixel(x, y)) - 0xC0) < 24
                        && qAbs(qRed(shot.pixel(x, y)) - qBlue(shot.pixel(x, y))) < 12)
                        ++grey;
            return grey;
        };
        formWidget<TButtonEdit>(&form, "editPW")->clear();
        QVERIFY(hintPixels() > 10);
        click(formWidget<TButtonEdit>(&form, "edtUser")->button());
        QVERIFY(formWidget<TLiBox>(&form, "ListBox1")->isVisible());
        QVERIFY(formWidget<TLiBox>(&form, "ListBox1")->geometry().intersects(formWidget<TButtonEdit>(&form, "editPW")->geometry()));
        QCOMPARE(formWidget<TButtonEdit>(&form, "editPW")->hint(), QString());
        QCOMPARE(hintPixels(), 0);
        QTest::mouseClick(formWidget<TButtonEdit>(&form, "edtUser"), Qt::LeftButton);
        QVERIFY(formWidget<TLiBox>(&form, "ListBox1")->isHidden());
        QCOMPARE(formWidget<TButtonEdit>(&form, "editPW")->hint(), QStringLiteral("密码"));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestLogon)
#include "tst_logon.moc"
