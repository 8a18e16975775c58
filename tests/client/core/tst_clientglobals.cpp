// The client's program-wide values: what a fresh run starts with, and the reset that takes a
// test back there after a settings file was read and a user logged on.
#include "TestSupport.h"

#include "ClientGlobals.h"
#include "ClientSettings.h"
#include "Paths.h"

#include <QFile>

using namespace folioman::client;
using folioman::kit::TColor;

class TestClientGlobals : public QObject
{
    Q_OBJECT

    // The values a run has before its start-up reads anything.
    static void verifyFreshRun()
    {
        const TClientGlobals &g = Globals();
        QCOMPARE(g.SettingsFile, QString());
        QCOMPARE(g.AttachRoot, QString());
        QCOMPARE(g.CurrentVersion, 0.0);
        QCOMPARE(g.SkinColor, TColor(0x004BDAA7));
        QCOMPARE(g.LinkField, QString());
        QCOMPARE(g.GroupWidth, 230);
        QCOMPARE(g.MainWidth, 960);
        QCOMPARE(g.MainHeight, 720);
        QCOMPARE(g.DblClickOption, 0);
        QCOMPARE(g.ShortDateFormat, QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(g.LongDateFormat, QStringLiteral("yyyy'年'M'月'd'日'"));
        QCOMPARE(g.ShortTimeFormat, QStringLiteral("HH:mm:ss"));
        QCOMPARE(g.DateSeparator, QStringLiteral("-"));
        QCOMPARE(g.CurrentUser.row_id, 0);
        QCOMPARE(g.CurrentUser.account, QString());
        QVERIFY(!g.CurrentUser.hasRight(0));
        QCOMPARE(g.CurrentSob, QString());
        QCOMPARE(g.SystemName, QString());
        QCOMPARE(g.FondsNo, QString());
        QVERIFY(!g.DefaultInStore);
        QCOMPARE(g.ExtFilter, QString());
        QVERIFY(!g.RefreshPending);
    }

private slots:
    void init() { QFile::remove(folioman::win::statePath(QStringLiteral("folioman.ini"))); }

    void startsAsAFreshRun() { verifyFreshRun(); }

    void resetUndoesSettingsAndLogon()
    {
        folioman::test::writeStateFile(
            QStringLiteral("folioman.ini"),
            QByteArray("[系统]\n附件=/srv/a\n分组宽=180\n宽度=1024\n高度=800\n颜色=$00C79732\n双击选项=2\n"
                       "当前版本=3.5\n[附件]\n关联字段=ArchiveNo\n"));
        SetBuiltInSettings();
        QVERIFY(LoadSettingsFile());
        DeriveSkinColors();
        TClientGlobals &g = Globals();
        g.CurrentUser.account = QStringLiteral("admin");
        g.CurrentUser.row_id = 1;
        g.CurrentUser.user_able = -1;
        g.CurrentSob = QStringLiteral("sob1");
        g.SystemName = QStringLiteral("测试档案系统");
        g.FondsNo = QStringLiteral("Z001");
        g.DefaultInStore = true;
        g.RefreshPending = true;
        // What the file said reached the run, so the reset has something to undo.
        QCOMPARE(g.GroupWidth, 180);
        QCOMPARE(g.MainHeight, 800);
        QCOMPARE(g.DblClickOption, 2);
        QCOMPARE(g.SkinColor, TColor(0x00C79732));
        QCOMPARE(g.LinkField, QStringLiteral("ArchiveNo"));

        ResetGlobals();
        verifyFreshRun();
        QCOMPARE(Globals().SkinDarkColor, TColor(0));
    }

    void builtInSettingsNameTheStateFolder()
    {
        ResetGlobals();
        Globals().GroupWidth = 99;
        Globals().CurrentSob = QStringLiteral("sob1");
        SetBuiltInSettings();
        QCOMPARE(Globals().SettingsFile, folioman::win::statePath(QStringLiteral("folioman.ini")));
        QCOMPARE(Globals().AttachRoot, folioman::win::statePath(QStringLiteral("attachment/")));
        QCOMPARE(Globals().GroupWidth, 230);
        // The session is not a setting: the logon's account set stays.
        QCOMPARE(Globals().CurrentSob, QStringLiteral("sob1"));
        ResetGlobals();
    }
};

FOLIOMAN_TEST_MAIN(TestClientGlobals)
#include "tst_clientglobals.moc"
