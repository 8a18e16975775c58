// The archive client as built: logged on against the real server of this state folder, each
// module button of the main window opens its frame and brings it to the front, and the
// settings module opens the user administration's pages.
#include "ProbeRun.h"
#include "TestSupport.h"

#include "Paths.h"

#include <QProcess>

using folioman::test::ProbeRun;

class TestClientRoot : public QObject
{
    Q_OBJECT

    ProbeRun m_run;

private slots:
    void initTestCase()
    {
        QCOMPARE(QProcess::execute(folioman::win::programPath(QStringLiteral("vaultkeeper")),
                                   {QStringLiteral("/regserver")}),
                 0);
        QStringList steps{
            QStringLiteral("wait edtUser"),
            QStringLiteral("set edtUser admin"),
            QStringLiteral("set editPW 908172"),
            // Nothing to remember: a desktop without a keyring would say so in a message box.
            QStringLiteral("check CheckBox1 off"),
            QStringLiteral("click btLogin fmMain"),
            QStringLiteral("dump 1"),
        };
        // 2 to 8 in turn, then 首 页 again: each press must bring its own frame forward.
        const char *const frames[] = {"frPrepare", "frData", "frSearch", "frUsing", "frCustodian", "frStore",
                                      "frOptions"};
        for (int id = 2; id <= 8; ++id)
            steps << QStringLiteral("tool %1").arg(id) << QStringLiteral("wait ") + QLatin1String(frames[id - 2])
                  << QStringLiteral("dump %1").arg(id);
        steps << QStringLiteral("tool 1") << QStringLiteral("dump home again");
        // The pages of the user administration, reached as a user reaches them: 系统设置, then
        // 用户管理, 更改密码, 系统日志 and 关于我们.
        steps << QStringLiteral("tool 8") << QStringLiteral("wait frOptions");
        const char *const pages[][2] = {{"PNGButton3", "TfrUserAuth"}, {"PNGButton4", "TfrChangePw"},
                                        {"PNGButton2", "TfrSysLog"}, {"PNGButton5", "TfrAbout"}};
        for (const auto &page : pages)
            steps << QStringLiteral("click frOptions/") + QLatin1String(page[0])
                  << QStringLiteral("wait frOptions/") + QLatin1String(page[1]);
        steps << QStringLiteral("dump settings pages") << QStringLiteral("quit");
        m_run = folioman::test::runWithProbe(QStringLiteral("folioman"), {}, steps, 240000);
        QVERIFY2(m_run.finished, qPrintable(m_run.errorOutput));
        QVERIFY2(m_run.failures.isEmpty(), qPrintable(m_run.failures.join(u'\n') + u'\n' + m_run.errorOutput));
        QCOMPARE(m_run.exitCode, 0);
    }

    void moduleButtonOpensItsFrame_data()
    {
        QTest::addColumn<QString>("dump");
        QTest::addColumn<QString>("frontFrame");
        QTest::addColumn<int>("frames");
        // The class of each frame as the program has it today; an empty frame (TfrBase) is what
        // a module shows whose screens are not built yet.
        QTest::newRow("1 首 页") << "1" << "folioman::client::TfrHome frHome" << 1;
        QTest::newRow("2 预归档库") << "2" << "folioman::client::TfrPrepare frPrepare" << 2;
        QTest::newRow("3 档案管理") << "3" << "folioman::client::TfrData frData" << 3;
        QTest::newRow("4 档案检索") << "4" << "folioman::kit::TfrBase frSearch" << 4;
        QTest::newRow("5 档案利用") << "5" << "folioman::client::TfrUsing frUsing" << 5;
        QTest::newRow("6 档案保管") << "6" << "folioman::client::TfrCustodian frCustodian" << 6;
        QTest::newRow("7 库房管理") << "7" << "folioman::client::TfrStore frStore" << 7;
        QTest::newRow("8 系统设置") << "8" << "folioman::client::TfrOptions frOptions" << 8;
        QTest::newRow("首 页 again") << "home again" << "folioman::client::TfrHome frHome" << 8;
    }

    void moduleButtonOpensItsFrame()
    {
        QFETCH(QString, dump);
        QFETCH(QString, frontFrame);
        QFETCH(int, frames);
        QVERIFY2(m_run.dumps.contains(dump), qPrintable(m_run.dumps.keys().join(u',')));
        const QStringList inHost = folioman::test::childLines(m_run.dumps.value(dump), QStringLiteral("Panel1"));
        // A frame is made once and kept: the host holds one per module opened so far.
        QCOMPARE(inHost.size(), frames);
        QCOMPARE(inHost.last().section(u' ', 0, 1), frontFrame);
    }

    void settingsModuleOpensTheUserPages()
    {
        const QStringList pages =
            folioman::test::childLines(m_run.dumps.value(QStringLiteral("settings pages")), QStringLiteral("Box1"));
        QStringList classes;
        for (const QString &line : pages)
            classes << line.section(u' ', 0, 0);
        // The status page under the pages, each page kept once opened, the last one in front
        // of the others and of the close button after it.
        QCOMPARE(classes.value(0), QStringLiteral("folioman::client::TLumWebBrowser"));
        const QStringList opened{QStringLiteral("folioman::client::TfrUserAuth"),
                                 QStringLiteral("folioman::client::TfrChangePw"),
                                 QStringLiteral("folioman::client::TfrSysLog"), QStringLiteral("folioman::client::TfrAbout")};
        for (const QString &page : opened)
            QVERIFY2(classes.contains(page), qPrintable(classes.join(u',')));
        QVERIFY(classes.indexOf(opened.last()) > classes.indexOf(opened.first()));
    }

    void logonWindowHasGone()
    {
        const QStringList main = m_run.dumps.value(QStringLiteral("1"));
        QVERIFY(!main.isEmpty());
        QVERIFY(main.first().startsWith(QLatin1String("folioman::client::TfmMain fmMain")));
        for (const QString &line : main)
            QVERIFY2(!line.contains(QLatin1String("TfmLogon")), qPrintable(line));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestClientRoot)
#include "tst_clientroot.moc"
