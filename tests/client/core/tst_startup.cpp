// The client's start-up: the registration check, the settings file of a first and of a later
// run, the skin colours, the updater's answer, the scrambling of old remembered passwords and
// the single instance.
#include "TestSupport.h"

#include "Activation.h"
#include "ClientApplication.h"
#include "ClientGlobals.h"
#include "Error.h"
#include "ClientSettings.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "Paths.h"
#include "Scramble.h"
#include "SingleInstance.h"
#include "Startup.h"
#include "fmMain.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

using namespace folioman::kit;

using folioman::win::TIniFile;
using namespace folioman::client;

// An object whose handler fails, as a screen's handler may.
class Failing : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw folioman::Error(QStringLiteral("处理失败"));
        return QObject::event(e);
    }
};

class TestStartup : public QObject
{
    Q_OBJECT

private:
    static void registerServer()
    {
        folioman::com::registerLocalServer(ServerProgId, QStringLiteral("{6F3C2A41-8D5E-4B7A-9C21-5E0D7B3A9F12}"),
                                           folioman::win::programPath(QStringLiteral("vaultkeeper")));
    }
    static QString iniPath() { return folioman::win::statePath(QStringLiteral("folioman.ini")); }

private slots:
    void init()
    {
        QFile::remove(iniPath());
        QFile::remove(folioman::win::statePath(QStringLiteral("settings.ini")));
        folioman::com::unregisterLocalServer(ServerProgId, QStringLiteral("{6F3C2A41-8D5E-4B7A-9C21-5E0D7B3A9F12}"));
        folioman::win::dialogs::clear();
        setUpdaterStep({});
    }

    void refusesWithoutRegisteredServer()
    {
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        QVERIFY(!PrepareClient());
        const auto shown = folioman::win::dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, QStringLiteral("本地数据库未注册!\r运行安装文件夹中程序vaultkeeper.exe可以自动注册"));
        QCOMPARE(shown.at(0).caption, QStringLiteral("档案管理"));
        // Nothing else happened: no settings file was written.
        QVERIFY(!QFile::exists(iniPath()));
    }

    void firstRunWritesTheNewFile()
    {
        registerServer();
        QVERIFY(PrepareClient());
        QCOMPARE(Globals().SettingsFile, iniPath());
        const TIniFile ini(iniPath());
        QCOMPARE(ini.ReadSections(), QStringList{QStringLiteral("系统")});
        QStringList keys = ini.ReadSection(QStringLiteral("系统"));
        keys.sort();
        QStringList expected{QStringLiteral("帐号"), QStringLiteral("密码"), QStringLiteral("当前版本"),
                             QStringLiteral("附件"), QStringLiteral("宽度"), QStringLiteral("高度"),
                             QStringLiteral("分组宽")};
        expected.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(ini.ReadString(QStringLiteral("系统"), QStringLiteral("帐号"), QString()), QStringLiteral("admin"));
        QCOMPARE(ini.ReadString(QStringLiteral("系统"), QStringLiteral("密码"), QStringLiteral("x")), QString());
        QCOMPARE(ini.ReadString(QStringLiteral("系统"), QStringLiteral("当前版本"), QString()), QStringLiteral("0"));
        QCOMPARE(ini.ReadString(QStringLiteral("系统"), QStringLiteral("宽度"), QString()), QStringLiteral("960"));
        QCOMPARE(ini.ReadString(QStringLiteral("系统"), QStringLiteral("高度"), QString()), QStringLiteral("720"));
        QCOMPARE(ini.ReadString(QStringLiteral("系统"), QStringLiteral("分组宽"), QString()), QStringLiteral("200"));
        QCOMPARE(ini.ReadString(QStringLiteral("系统"), QStringLiteral("附件"), QString()),
                 folioman::win::statePath(QStringLiteral("attachment/")));
        // This run keeps the built-in values.
        QCOMPARE(Globals().GroupWidth, 230);
        QCOMPARE(Globals().LinkField, QString());
        QCOMPARE(Globals().SkinColor, TColor(0x004BDAA7));
        QCOMPARE(Globals().SkinDarkColor, BlendColor(0x004BDAA7, clBlack, 210));
        QCOMPARE(Globals().SkinHotColor, BlendColor(0x004BDAA7, 0xF0FBFF, 75));
        QCOMPARE(Globals().SkinLightColor, BlendColor(0x004BDAA7, clWhite, 45));
        QCOMPARE(Globals().ShortDateFormat, QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(Globals().ShortTimeFormat, QStringLiteral("HH:mm:ss"));
    }

    void laterRunReadsTheFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("attach");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("width");
        QTest::addColumn<TColor>("colour");
        QTest::addColumn<QString>("link");
        QTest::newRow("hand-written root gets a separator")
            << QByteArray("[系统]\n附件=/srv/attach\n分组宽=180\n宽度=1024\n颜色=$00C79732\n[附件]\n关联字段=ArchiveNo\n")
            << "/srv/attach/" << 180 << 1024 << TColor(0x00C79732) << "ArchiveNo";
        QTest::newRow("root with separator kept")
            << QByteArray("[系统]\n附件=/srv/attach/\n") << "/srv/attach/" << 200 << 960 << TColor(0x004BDAA7)
            << "DocNo";
        QTest::newRow("not numbers and not a colour give defaults")
            << QByteArray("[系统]\n附件=/a/\n分组宽=wide\n宽度=\n颜色=teal-ish\n") << "/a/" << 200 << 960
            << TColor(0x004BDAA7) << "DocNo";
    }

    void laterRunReadsTheFile()
    {
        QFETCH(QByteArray, text);
        registerServer();
        folioman::test::writeStateFile(QStringLiteral("folioman.ini"), text);
        QVERIFY(PrepareClient());
        QTEST(Globals().AttachRoot, "attach");
        QTEST(Globals().GroupWidth, "group");
        QTEST(Globals().MainWidth, "width");
        QTEST(Globals().SkinColor, "colour");
        QTEST(Globals().LinkField, "link");
        QCOMPARE(Globals().SkinLightColor, BlendColor(Globals().SkinColor, clWhite, 45));
        // Reading writes nothing but the version.
        const TIniFile ini(iniPath());
        QVERIFY(!ini.ValueExists(QStringLiteral("系统"), QStringLiteral("帐号")));
    }

    void updaterAnswerIsWrittenAndCanEndTheStart()
    {
        registerServer();
        setUpdaterStep([](double v) { return UpdateAnswer{false, v + 2.5}; });
        QVERIFY(PrepareClient());
        QCOMPARE(Globals().CurrentVersion, 2.5);
        QCOMPARE(TIniFile(iniPath()).ReadFloat(QStringLiteral("系统"), QStringLiteral("当前版本"), 0), 2.5);

        setUpdaterStep([](double) { return UpdateAnswer{true, 3}; });
        QVERIFY(!PrepareClient());
        QCOMPARE(TIniFile(iniPath()).ReadFloat(QStringLiteral("系统"), QStringLiteral("当前版本"), 0), 3.0);
    }

    void scrambleIsItsOwnInverse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("ascii") << QByteArray("admin123") << QByteArray("908172");
        QTest::newRow("longer than the key") << QByteArray("a fairly long password!") << QByteArray("908172");
        QTest::newRow("gbk bytes") << QByteArray("\xC3\xDC\xC2\xEB") << QByteArray("12");
        QTest::newRow("one-byte key") << QByteArray("xyz") << QByteArray("9");
    }

    void scrambleIsItsOwnInverse()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QByteArray s = text;
        ScrambleText(s, key);
        QVERIFY(s != text);
        QCOMPARE(BytesToHex(s).size(), 2 * text.size());
        ScrambleText(s, key);
        QCOMPARE(s, text);
    }

    void scrambleMatchesTheOldClientsBytes()
    {
        // Worked out by hand from the rule: key "908172", text "ab".
        QByteArray s("ab");
        ScrambleText(s, "908172");
        QCOMPARE(BytesToHex(s), QStringLiteral("AE54"));
        QCOMPARE(HexToBytes(QStringLiteral("AE54")), QByteArray("\xAE\x54"));
        QByteArray empty;
        ScrambleText(empty, "908172");
        QVERIFY(empty.isEmpty());
        QByteArray keep("ab");
        ScrambleText(keep, QByteArray());
        QCOMPARE(keep, QByteArray("ab"));
    }

    void scrambleKeyIsASetting()
    {
        QCOMPARE(scrambleKey(), QByteArray("908172"));
        QCOMPARE(unscramblePassword(QStringLiteral("AE54")), QStringLiteral("ab"));
        folioman::test::writeStateFile(QStringLiteral("settings.ini"), "[Client]\nScrambleKey=445566\n");
        QCOMPARE(scrambleKey(), QByteArray("445566"));
        QByteArray s("ab");
        ScrambleText(s, "445566");
        QCOMPARE(unscramblePassword(BytesToHex(s)), QStringLiteral("ab"));
    }

    void errorsOfHandlersAreShownNotFatal()
    {
        Failing failing;
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        const auto shown = folioman::win::dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, QStringLiteral("处理失败"));
        QCOMPARE(shown.at(0).caption, QStringLiteral("档案管理"));
    }

    void secondStartRaisesTheFirstAndEnds()
    {
        registerServer();
        // This process took the instance in the tests before; the program started now is
        // the second.
        QVERIFY(PrepareClient());
        QVERIFY(instanceGuard());
        QFile::remove(iniPath());
        QSignalSpy raised(instanceGuard(), &folioman::win::SingleInstance::raiseRequested);
        QProcess second;
        second.start(folioman::win::programPath(QStringLiteral("folioman")), {});
        QVERIFY(second.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 15000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(raised.count(), 1);

        // The first instance brings its main window back.
        TfmMain main;
        main.showMinimized();
        QVERIFY(QTest::qWaitForWindowExposed(&main) || main.isMinimized());
        emit instanceGuard()->raiseRequested();
        QVERIFY(!main.isMinimized());
        // It ended before writing any settings.
        QVERIFY(!QFile::exists(iniPath()));
    }
};

// The client's own application object, which shows what handlers let through.
FOLIOMAN_TEST_MAIN_IMPL(TestStartup, TClientApplication)
#include "tst_startup.moc"
