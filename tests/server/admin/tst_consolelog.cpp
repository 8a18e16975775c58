#include "ConsoleLog.h"
#include "Connection.h"
#include "Database.h"
#include "Password.h"
#include "Error.h"
#include "TestSupport.h"

#include <QTest>

using namespace folioman::kit;

using namespace folioman;
using namespace folioman::admin;
using mysql::Connection;

class TestConsoleLog : public QObject
{
    Q_OBJECT
    std::unique_ptr<Connection> c;

    qint64 count(const QString &sql) { return c->query(sql).rows.value(0).value(0).toLongLong(); }
    QString text(const QString &sql) { return c->query(sql).rows.value(0).value(0).toString(); }
    void addAccount(const QString &name, const QString &storedPw, int able, const QString &oper)
    {
        c->execute(QString("INSERT INTO dboper (user_name, user_pw, user_oper, user_able) VALUES (%1, %2, %3, %4)")
                       .arg(c->quote(name), c->quote(storedPw), c->quote(oper))
                       .arg(able));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(db::startDatabase());
        c = mysql::openConnection();
        addAccount("boss", kit::hashPassword("s3cret"), 1 | 4, "王主任");
        addAccount("clerk", kit::hashPassword("clerkpw"), 2, "李文员");
        addAccount("legacy", "oldplain", 1, "老管理员");
    }
    void cleanupTestCase()
    {
        c.reset();
        db::stopDatabase();
    }
    void init() { c->execute("DELETE FROM dbloginlog"); }

    void login_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("outcome");
        QTest::newRow("administrator") << "boss" << "s3cret" << int(LoginOutcome::Ok);
        QTest::newRow("name typed in capitals") << "BOSS" << "s3cret" << int(LoginOutcome::Ok);
        QTest::newRow("wrong password") << "boss" << "S3cret" << int(LoginOutcome::Invalid);
        QTest::newRow("no such account") << "nobody" << "s3cret" << int(LoginOutcome::Invalid);
        QTest::newRow("quote in the name") << "boss' OR '1'='1" << "s3cret" << int(LoginOutcome::Invalid);
        QTest::newRow("junk after a nul in the password") << "boss" << QString("s3cret") + QChar(0) + "junk"
                                                          << int(LoginOutcome::Invalid);
        QTest::newRow("legacy plain password with a nul tail") << "legacy" << QString("oldplain") + QChar(0)
                                                               << int(LoginOutcome::Invalid);
        QTest::newRow("nul in the name") << QString("boss") + QChar(0) + "x" << "s3cret" << int(LoginOutcome::Invalid);
        QTest::newRow("right password, no admin bit") << "clerk" << "clerkpw" << int(LoginOutcome::NotAdmin);
        QTest::newRow("stored hash typed as password") << "boss" << text("SELECT user_pw FROM dboper WHERE user_name='boss'")
                                                       << int(LoginOutcome::Invalid);
    }
    void login()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, outcome);
        ConsoleSession session;
        QCOMPARE(int(consoleLogin(*c, user, password, session)), outcome);
        if (outcome == int(LoginOutcome::Ok)) {
            QCOMPARE(session.account, QString("boss")); // the account's own name
            const auto log = c->query("SELECT id, user, oper, eventlog, sobook FROM dbloginlog").rows;
            QCOMPARE(log.size(), 1);
            QCOMPARE(log[0][0].toString(), QString(ConsoleId));
            QCOMPARE(log[0][1].toString(), QString("boss"));
            QCOMPARE(log[0][2].toString(), QString("王主任"));
            QCOMPARE(log[0][3].toString(), QString("后台登录"));
            QCOMPARE(log[0][4].toString(), QString("folioman"));
        } else {
            QVERIFY(!session.loggedOn());
            QCOMPARE(count("SELECT COUNT(*) FROM dbloginlog"), 0);
        }
    }

    void refusalTexts()
    {
        QCOMPARE(loginRefusal(LoginOutcome::Invalid), QString("帐号或密码无效!"));
        QCOMPARE(loginRefusal(LoginOutcome::NotAdmin), QString("该帐号无有管理员权限!"));
    }

    void plainPasswordIsRehashedAtLogin()
    {
        ConsoleSession session;
        QCOMPARE(consoleLogin(*c, "legacy", "oldplain", session), LoginOutcome::Ok);
        const QString stored = text("SELECT user_pw FROM dboper WHERE user_name='legacy'");
        QVERIFY(kit::isPasswordHash(stored));
        QCOMPARE(kit::checkPassword("oldplain", stored), kit::PasswordCheck::Match);
        ConsoleSession again;
        QCOMPARE(consoleLogin(*c, "legacy", "oldplain", again), LoginOutcome::Ok);
    }

    // The row names the administrator as read at login, also once the account is gone.
    void logRowsOutliveTheAccount()
    {
        addAccount("temp", kit::hashPassword("tmp1"), 1, "临时管理员");
        ConsoleSession session;
        QCOMPARE(consoleLogin(*c, "temp", "tmp1", session), LoginOutcome::Ok);
        c->execute("DELETE FROM dboper WHERE user_name='temp'");
        writeConsoleLog(*c, session, "清空档案:x;");
        const auto log = c->query("SELECT user, oper FROM dbloginlog WHERE eventlog='清空档案:x;'").rows;
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0][0].toString(), QString("temp"));
        QCOMPARE(log[0][1].toString(), QString("临时管理员"));
        QVERIFY_THROWS_EXCEPTION(Error, writeConsoleLog(*c, ConsoleSession(), "x"));
    }

    void masking_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("masked");
        QTest::newRow("assignment") << "UPDATE dboper SET user_pw='abc' WHERE row_id=1"
                                    << "UPDATE dboper SET user_pw='***' WHERE row_id=1";
        QTest::newRow("spaced, quoted column, escaped quote")
            << "update dboper set `user_pw` = 'a\\'b''c', user_oper='x'"
            << "update dboper set `user_pw` = '***', user_oper='x'";
        QTest::newRow("qualified, function") << "UPDATE dboper o SET o.user_pw=CONCAT('a',  'b') WHERE 1"
                                             << "UPDATE dboper o SET o.user_pw='***' WHERE 1";
        QTest::newRow("comparison") << "SELECT * FROM dboper WHERE user_pw = \"pw\" AND 1"
                                    << "SELECT * FROM dboper WHERE user_pw = '***' AND 1";
        QTest::newRow("insert rows")
            << "INSERT INTO dboper (user_name, user_pw, user_able) VALUES ('a', 'p1', 1), ('b', CONCAT('p', '2'), 2)"
            << "INSERT INTO dboper (user_name, user_pw, user_able) VALUES ('a', '***', 1), ('b', '***', 2)";
        QTest::newRow("other columns untouched") << "UPDATE dboper SET user_oper='user_pw=1'"
                                                 << "UPDATE dboper SET user_oper='user_pw=1'";
        QTest::newRow("two statements") << "UPDATE dboper SET user_pw='a';UPDATE dboper SET user_pw='b'"
                                        << "UPDATE dboper SET user_pw='***';UPDATE dboper SET user_pw='***'";
    }
    void masking()
    {
        QFETCH(QString, sql);
        QFETCH(QString, masked);
        QCOMPARE(maskPasswords(sql), masked);
    }

    void scriptIsLoggedAsRun()
    {
        ConsoleSession session;
        QCOMPARE(consoleLogin(*c, "boss", "s3cret", session), LoginOutcome::Ok);
        const QString script = "UPDATE dbSysvalue SET ini_message='它''s \\\\ ok' WHERE row_id=-1; SELECT 1; ";
        runConsoleScript(*c, session, script);
        QCOMPARE(text("SELECT eventlog FROM dbloginlog WHERE eventlog LIKE '运行SQL:%'"), "运行SQL:" + script);

        runConsoleScript(*c, session, "UPDATE dboper SET user_pw='topsecret' WHERE row_id=-5");
        QCOMPARE(count("SELECT COUNT(*) FROM dbloginlog WHERE eventlog LIKE '%topsecret%'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM dbloginlog WHERE eventlog LIKE '%user_pw=''***''%'"), 1);
    }

    // The statements before the failing one stay executed; no log row follows.
    void failingScriptWritesNoRow()
    {
        ConsoleSession session;
        QCOMPARE(consoleLogin(*c, "boss", "s3cret", session), LoginOutcome::Ok);
        const qint64 rows = count("SELECT COUNT(*) FROM dbloginlog");
        QVERIFY_THROWS_EXCEPTION(Error, runConsoleScript(*c, session,
                                                         "INSERT INTO dbrole (description) VALUES ('先行'); SELEC broken;"));
        QCOMPARE(count("SELECT COUNT(*) FROM dbrole WHERE description='先行'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM dbloginlog"), rows);
    }
};

FOLIOMAN_TEST_MAIN(TestConsoleLog)
#include "tst_consolelog.moc"
