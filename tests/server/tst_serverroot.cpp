// vaultkeeper as built, started alone: the window shows the console's start frame with
// 登录后台, a wrong password keeps the console closed, the administrator reaches its menu.
#include "ProbeRun.h"
#include "TestSupport.h"

using folioman::test::ProbeRun;

class TestServerRoot : public QObject
{
    Q_OBJECT

    ProbeRun m_run;

    QStringList dump(const QString &label) const { return m_run.dumps.value(label); }

    static bool hasLine(const QStringList &dump, const QString &start)
    {
        for (const QString &line : dump)
            if (line.trimmed().startsWith(start))
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        m_run = folioman::test::runWithProbe(
            QStringLiteral("vaultkeeper"), {},
            {QStringLiteral("wait frLogin"), QStringLiteral("dump start"), QStringLiteral("click PNGButton0"),
             QStringLiteral("set edtUser admin"), QStringLiteral("set editPW wrong"), QStringLiteral("click btLogin"),
             QStringLiteral("dump refused"), QStringLiteral("set editPW 908172"),
             QStringLiteral("click btLogin frMenu"), QStringLiteral("dump console"), QStringLiteral("quit")},
            240000);
        QVERIFY2(m_run.finished, qPrintable(m_run.errorOutput));
        QVERIFY2(m_run.failures.isEmpty(), qPrintable(m_run.failures.join(u'\n') + u'\n' + m_run.errorOutput));
        QCOMPARE(m_run.exitCode, 0);
    }

    void startFrameIsTheConsoleLogin()
    {
        const QStringList start = dump(QStringLiteral("start"));
        QVERIFY(!start.isEmpty());
        QVERIFY(start.first().startsWith(QLatin1String("folioman::server::TfmVaultShare fmVaultShare")));
        QVERIFY(hasLine(start, QStringLiteral("folioman::console::TfrLogin frLogin")));
        QVERIFY(hasLine(start, QStringLiteral("folioman::kit::TPNGButton PNGButton0 \"登录后台\"")));
        // Not the window's stand-in frame, and no menu before the login.
        QVERIFY(!hasLine(start, QStringLiteral("folioman::kit::TfrBase frLogin")));
        QVERIFY(!hasLine(start, QStringLiteral("folioman::console::TfrMenu")));
    }

    void wrongPasswordKeepsTheMenuClosed()
    {
        const QStringList refused = dump(QStringLiteral("refused"));
        QVERIFY(hasLine(refused, QStringLiteral("folioman::console::TfrAccount frAccount")));
        QVERIFY(!hasLine(refused, QStringLiteral("folioman::console::TfrMenu")));
        QVERIFY(!hasLine(refused, QStringLiteral("folioman::kit::TIceTabSet IceTabSet1")));
    }

    void administratorReachesTheConsole()
    {
        const QStringList console = dump(QStringLiteral("console"));
        QVERIFY(hasLine(console, QStringLiteral("folioman::console::TfrMenu frMenu")));
        QVERIFY(hasLine(console, QStringLiteral("folioman::kit::TIceTabSet IceTabSet1")));
        QVERIFY(hasLine(console, QStringLiteral("folioman::kit::TPNGButton m3rUrlLabel1 \"备份与恢复\"")));
    }
};

FOLIOMAN_TEST_MAIN(TestServerRoot)
#include "tst_serverroot.moc"
