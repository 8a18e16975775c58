// The data module as a client sees it: the real vaultkeeper, started on demand through the
// registry substitute, reached over the real RPC, with its embedded database in this run's
// FOLIOMAN_HOME. The test cases share that one server (one start: it bootstraps a database);
// each works on rows of its own.
#include "Activation.h"
#include "CommonRoutines.h"
#include "DM.h"
#include "DmClient.h"
#include "Error.h"
#include "Gbk.h"
#include "PacketCodec.h"
#include "Paths.h"
#include "Registry.h"
#include "RpcConnection.h"
#include "SingleInstance.h"
#include "TestSupport.h"
#include "VaultServer.h"

#include <QCborArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <csignal>
#include <memory>
#include <vector>

using namespace folioman::kit;
using namespace folioman::server;

using namespace folioman;
using folioman::com::RpcConnection;
using folioman::data::ChangeKind;
using folioman::data::DataPacket;
using folioman::data::Delta;
using folioman::data::DeltaChange;
using folioman::data::FieldDef;
using folioman::data::FieldType;

using folioman::test::connectClient;
using folioman::test::failureOf;

namespace {

const QString AdminPassword = QStringLiteral("908172");

QString serverPath()
{
    return win::programPath(QStringLiteral("vaultkeeper"));
}

QByteArray login(RpcConnection &c, const QString &user, const QString &pw, const QString &id = QStringLiteral("tst"))
{
    QCborArray out;
    const QCborValue r = c.call(QStringLiteral("Login"), {id, user, pw}, &out);
    if (r.toInteger() != 1 || out.at(0).toString() != QLatin1String("folioman"))
        throw Error(QStringLiteral("unexpected Login answer"));
    return out.at(1).toByteArray();
}

DataPacket query(RpcConnection &c, const QString &sql)
{
    return data::decodePacket(c.call(QStringLiteral("QuerySQL"), {QStringLiteral("folioman"), sql}));
}

qint64 scalar(RpcConnection &c, const QString &sql)
{
    return query(c, sql).rows.value(0).value(0).toLongLong();
}

qint64 exec(RpcConnection &c, const QString &sql)
{
    return c.call(QStringLiteral("ExecutSQL"), {QStringLiteral("folioman"), sql}).toInteger();
}

qint64 serverPid()
{
    QLockFile lock(win::SingleInstance(QString::fromLatin1(server::InstanceMutex)).lockFileName());
    qint64 pid = 0;
    QString host, app;
    return lock.getLockInfo(&pid, &host, &app) ? pid : 0;
}

// vaultkeeper -Embedding for another installation (state folder home).
void startForClientIn(QProcess &p, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FOLIOMAN_HOME", home);
    p.setProcessEnvironment(env);
    p.start(serverPath(), {"-Embedding"});
}

bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

QList<FieldDef> probeFields()
{
    QList<FieldDef> f;
    f.append({QStringLiteral("row_id"), FieldType::Integer, 0, false, false, true, true, QStringLiteral("probe")});
    f.append({QStringLiteral("name"), FieldType::String, 40, false, false, false, false, QStringLiteral("probe")});
    f.append({QStringLiteral("flag"), FieldType::Boolean, 0, false, false, false, false, QStringLiteral("probe")});
    f.append({QStringLiteral("note"), FieldType::String, 100, false, false, false, false, QStringLiteral("probe")});
    return f;
}

DeltaChange insertChange(const QVariant &name, const QVariant &flag, const QVariant &note)
{
    DeltaChange c;
    c.kind = ChangeKind::Insert;
    c.newValues = {QVariant(), name, flag, note};
    c.assigned = {false, true, true, true};
    return c;
}

// A modify of one field whose value was `old` when the client loaded the record.
DeltaChange modifyChange(qint64 rowId, int field, const QVariant &old, const QVariant &value)
{
    DeltaChange c;
    c.kind = ChangeKind::Modify;
    c.oldValues = {rowId, QVariant(), QVariant(), QVariant()};
    c.oldValues[field] = old;
    c.newValues = {QVariant(), QVariant(), QVariant(), QVariant()};
    c.assigned = {false, false, false, false};
    c.newValues[field] = value;
    c.assigned[field] = true;
    return c;
}

QCborValue deltaOf(const QList<DeltaChange> &changes)
{
    return data::encodeDelta(Delta{probeFields(), changes});
}

} // namespace

class TestDM : public QObject
{
    Q_OBJECT
    std::unique_ptr<RpcConnection> admin;
    qint64 pid = 0;

    qint64 logRows(const QString &id, const QString &event, RpcConnection *via = nullptr)
    {
        return scalar(via ? *via : *admin, QStringLiteral("SELECT count(*) FROM dbloginlog WHERE id='%1' AND eventlog='%2'").arg(id, event));
    }

private slots:
    // ---- without a server -------------------------------------------------------------------

    void userRecordLayout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("oper");
        QTest::addColumn<QByteArray>("nameField"); // length byte + bytes, as stored at 0 and 21
        QTest::addColumn<QByteArray>("operField");
        QTest::newRow("plain") << "admin" << "管理员" << QByteArray("\x05" "admin", 6)
                               << QByteArray::fromHex("06B9DCC0EDD4B1");
        // 21 ASCII bytes: cut to 20.
        QTest::newRow("long ascii") << "abcdefghijklmnopqrstu" << "" << QByteArray("\x14" "abcdefghijklmnopqrst", 21)
                                    << QByteArray(1, '\0');
        // Eleven two-byte characters: 20 bytes hold ten, the eleventh is not split.
        QTest::newRow("long gbk") << "" << "一二三四五六七八九十百" << QByteArray(1, '\0')
                                  << QByteArray(1, '\x14') + win::toGbk("一二三四五六七八九十");
        // 'a' then ten two-byte characters: 19 bytes fit, the next character would need 21.
        QTest::newRow("odd gbk") << "" << "a一二三四五六七八九十" << QByteArray(1, '\0')
                                 << QByteArray(1, '\x13') + win::toGbk("a一二三四五六七八九");
    }
    void userRecordLayout()
    {
        QFETCH(QString, name);
        QFETCH(QString, oper);
        QFETCH(QByteArray, nameField);
        QFETCH(QByteArray, operField);
        TUserRec r;
        r.account = r.user_name = name;
        r.user_oper = oper;
        r.row_id = 0x01020304;
        r.user_able = -1;
        r.user_able2 = 7;
        r.user_able3 = 0x10000;
        const QByteArray b = r.pack();
        QCOMPARE(b.size(), 100);
        QCOMPARE(b.mid(0, nameField.size()), nameField);
        QCOMPARE(b.mid(21, nameField.size()), nameField);
        QCOMPARE(b.mid(63, operField.size()), operField);
        QCOMPARE(b.mid(42, 21), QByteArray(21, '\0')); // the password never travels
        QCOMPARE(b.mid(0 + nameField.size(), 21 - nameField.size()), QByteArray(21 - nameField.size(), '\0'));
        QCOMPARE(b.mid(63 + operField.size(), 21 - operField.size()), QByteArray(21 - operField.size(), '\0'));
        QCOMPARE(b.mid(84, 16), QByteArray::fromHex("04030201" "ffffffff" "07000000" "00000100"));
    }

    void attachmentListing_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("exts");
        QTest::addColumn<QStringList>("listed"); // after the client's split
        const QString filter = QStringLiteral(".gif.jpg.pdf.doc.bat.txt.tif.png.mp4.mp3.DWG.DWS.DWT.DXF").toLower();
        QTest::newRow("client filter") << QStringList{"scan.docx", "readme", "a.jpg", "b.PDF", "c.j", "d.zip"} << filter
                                       << QStringList{"a.jpg", "b.PDF", "scan.docx"};
        QTest::newRow("quotes and commas") << QStringList{"it's.jpg", "x,y.pdf", "say \"hi\".png"} << filter
                                           << QStringList{"it's.jpg", "say \"hi\".png", "x,y.pdf"};
        QTest::newRow("nothing matches") << QStringList{"a.zip", "b"} << filter << QStringList{};
    }
    void attachmentListing()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, exts);
        QFETCH(QStringList, listed);
        const QString dir = test::stateDir() + "/attach-" + QTest::currentDataTag();
        QDir().mkpath(dir);
        for (const QString &f : files)
            test::writeStateFile(QDir(test::stateDir()).relativeFilePath(dir + "/" + f), "x");
        const QString text = server::ListFilesByExt(dir, exts);
        QStringList parts;
        SplitQuoted(text, QStringLiteral(","), QString(), parts);
        QCOMPARE(parts, listed);
        QCOMPARE(server::ListFilesByExt(dir + "/missing", exts), QString());
    }

    // ---- the program ------------------------------------------------------------------------

    void commandLine()
    {
        // Nothing is registered before the first /regserver.
        QVERIFY(com::classIdOfProgId(server::DmProgId).isEmpty());
        QCOMPARE(QProcess::execute(serverPath(), {"/regserver"}), 0);
        QCOMPARE(com::classIdOfProgId(server::DmProgId), QString(server::DmClassId));
        QCOMPARE(com::localServerOfClassId(server::DmClassId), serverPath());
        win::TRegistry reg;
        reg.setRootKey(win::RootKey::ClassesRoot);
        QVERIFY(reg.OpenKey(QString("CLSID\\") + server::DmClassId, false));
        QCOMPARE(reg.ReadString("Sockets"), QString("1"));
        QCOMPARE(reg.ReadString("Web"), QString("1"));

        QCOMPARE(QProcess::execute(serverPath(), {"/unregserver"}), 0);
        QVERIFY(com::classIdOfProgId(server::DmProgId).isEmpty());
        QVERIFY(!win::TRegistry().KeyExists(QString("\\CLSID\\") + server::DmClassId));

        // The switch is case-sensitive: spelt in lower case the program ends at once, without a
        // window and without a database. It registers the class, as every start does.
        QProcess p;
        p.start(serverPath(), {"-embedding"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!QDir(test::stateDir() + "/data").exists());
        QCOMPARE(com::localServerOfClassId(server::DmClassId), serverPath());
    }

    void activationStartsTheServer()
    {
        QVERIFY(serverPid() == 0 || !processAlive(serverPid()));
        admin = connectClient();
        pid = serverPid();
        QVERIFY(processAlive(pid));
        QVERIFY(pid != QCoreApplication::applicationPid());
        login(*admin, "admin", AdminPassword, "tst-admin");
        exec(*admin, "CREATE TABLE probe (row_id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40) UNIQUE, "
                     "flag TINYINT(1), note VARCHAR(100), client INT, n INT)");
    }

    void secondStartIsRefused()
    {
        test::writeStateFile("settings.ini", "[Server]\nSessionMessageSeconds=1\n");
        QProcess p;
        p.start(serverPath(), {});
        QVERIFY(p.waitForFinished(20000));
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("已启动了"));
        QCOMPARE(serverPid(), pid);
        QVERIFY(processAlive(pid));
        QFile::remove(test::stateDir() + "/settings.ini");
    }

    void damagedDatabaseIsReported()
    {
        // Another installation whose data folder holds debris of an unfinished first start.
        const QString other = test::stateDir() + "/other-home";
        test::writeStateFile("other-home/data/debris", "x");
        QProcess p;
        startForClientIn(p, other);
        QVERIFY(p.waitForStarted());
        const auto end = qScopeGuard([&] {
            p.kill();
            p.waitForFinished(10000);
        });
        // The program keeps running and every client call answers with the database's error.
        RpcConnection c;
        QString text;
        for (int i = 0; i < 100 && text.isEmpty(); ++i) {
            try {
                c.connectTo(other + "/run/vaultkeeper.DM", 200);
                text = failureOf(c, "getsysDate", {});
            } catch (const Error &) {
                QTest::qWait(100);
            }
        }
        QVERIFY2(text.contains("数据目录不完整"), text.toUtf8().constData());
        QCOMPARE(p.state(), QProcess::Running);
        c.close();
        QVERIFY(processAlive(pid)); // the first server was not disturbed
    }

    void noClientEverCame()
    {
        // Started for a client that never connects, the server ends after its grace time.
        const QString other = test::stateDir() + "/idle-home";
        test::writeStateFile("idle-home/settings.ini", "[Server]\nFirstClientGraceSeconds=1\n");
        QProcess p;
        QElapsedTimer t;
        t.start();
        startForClientIn(p, other);
        const bool ended = p.waitForFinished(30000);
        if (!ended)
            p.kill(), p.waitForFinished();
        QVERIFY(ended);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(t.elapsed() >= 1000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(QFile::exists(other + "/data")); // it did start its database
        QVERIFY(QLockFile(other + "/run/" + win::runFileName(server::InstanceMutex) + ".lock").tryLock(0));
    }

    // ---- logon ------------------------------------------------------------------------------

    void userRecordOfLogin()
    {
        // A plain stored password (as left by an old installation) matches once and is hashed.
        exec(*admin, "INSERT INTO dboper(user_name,user_pw,user_oper,user_able,user_able2,user_able3) "
                     "VALUES('clerk','pw-1','管理员',5,6,7)");
        const qint64 rowId = scalar(*admin, "SELECT row_id FROM dboper WHERE user_name='clerk'");
        auto c = connectClient();
        c->call("SetThreadID", {4242});
        const QByteArray rec = login(*c, "clerk", "pw-1", "tst-rec");
        QCOMPARE(rec.size(), 100);
        QCOMPARE(rec.mid(0, 6), QByteArray("\x05" "clerk", 6));
        QCOMPARE(rec.mid(21, 6), QByteArray("\x05" "clerk", 6));
        QCOMPARE(rec.mid(42, 21), QByteArray(21, '\0'));
        QCOMPARE(rec.mid(63, 7), QByteArray::fromHex("06B9DCC0EDD4B1"));
        QCOMPARE(rec.mid(70, 14), QByteArray(14, '\0'));
        QCOMPARE(qFromLittleEndian<qint32>(rec.constData() + 84), qint32(rowId));
        QCOMPARE(qFromLittleEndian<qint32>(rec.constData() + 88), 5);
        QCOMPARE(qFromLittleEndian<qint32>(rec.constData() + 92), 6);
        QCOMPARE(qFromLittleEndian<qint32>(rec.constData() + 96), 7);
        QCOMPARE(scalar(*admin, "SELECT threadid FROM dboper WHERE user_name='clerk'"), 4242);
        const QString stored = query(*admin, "SELECT user_pw FROM dboper WHERE user_name='clerk'").rows[0][0].toString();
        QVERIFY2(stored.startsWith("$y$"), qPrintable(stored));
        QCOMPARE(logRows("tst-rec", "登录"), 1);
        // The hash still admits the same password.
        auto again = connectClient();
        login(*again, "clerk", "pw-1", "tst-rec2");
        again->close();
        c->close();
        QTRY_COMPARE(logRows("tst-rec", "退出系统") + logRows("tst-rec2", "退出系统"), 2);
    }

    void wrongLogonChangesNothing_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pw");
        QTest::newRow("wrong password") << "admin" << "nope";
        QTest::newRow("unknown account") << "nobody" << AdminPassword;
        QTest::newRow("quote in the name") << "admin' OR '1'='1" << "x";
    }
    void wrongLogonChangesNothing()
    {
        QFETCH(QString, user);
        QFETCH(QString, pw);
        const qint64 logBefore = scalar(*admin, "SELECT count(*) FROM dbloginlog");
        const QString opersBefore = query(*admin, "SELECT group_concat(user_name,user_pw,threadid) FROM dboper").rows[0][0].toString();
        auto c = connectClient();
        c->call("SetThreadID", {99});
        QCOMPARE(failureOf(*c, "Login", {"tst-bad", user, pw}), QString("帐号或密码无效!"));
        QCborArray out;
        QCOMPARE(c->call("keylogin", {"tst-bad", user, pw}, &out).toInteger(), -2);
        c->close();
        QTest::qWait(200);
        QCOMPARE(scalar(*admin, "SELECT count(*) FROM dbloginlog WHERE id='tst-bad'"), 0);
        QCOMPARE(scalar(*admin, "SELECT count(*) FROM dbloginlog"), logBefore);
        QCOMPARE(query(*admin, "SELECT group_concat(user_name,user_pw,threadid) FROM dboper").rows[0][0].toString(), opersBefore);
    }

    void nothingRunsBeforeLogon()
    {
        auto c = connectClient();
        // These three answer without a logon.
        c->call("Setip", {"10.0.0.1"});
        c->call("SetThreadID", {1});
        QCOMPARE(c->call("getsysDate").toDateTime().date(), QDate::currentDate());
        struct Call { const char *method; QCborArray args; };
        const QList<Call> refused = {
            {"QuerySQL", {"folioman", "INSERT INTO probe(name) VALUES('before-logon-1')"}},
            {"ExecutSQL", {"folioman", "INSERT INTO probe(name) VALUES('before-logon-2')"}},
            {"UpdateRow", {"folioman", "probe", deltaOf({insertChange("before-logon-3", false, "")}), "row_id"}},
            {"UpdateDelta", {"folioman", "probe", deltaOf({insertChange("before-logon-4", false, "")}), "row_id"}},
            {"getAttachList", {"folioman", test::stateDir(), ".txt"}},
            {"AS_GetRecords", {"dsFetchData", 25, 0, 2, "INSERT INTO probe(name) VALUES('before-logon-5')"}},
            {"AS_Execute", {"dspQuery", "INSERT INTO probe(name) VALUES('before-logon-6')"}},
        };
        for (const Call &call : refused)
            QVERIFY2(failureOf(*c, call.method, call.args).contains("请先登录"), call.method);
        QCOMPARE(scalar(*admin, "SELECT count(*) FROM probe WHERE name LIKE 'before-logon%'"), 0);

        // A failed second logon logs the object out again and ends the first session.
        login(*c, "clerk", "pw-1", "tst-relogon");
        QCOMPARE(scalar(*c, "SELECT 7"), 7);
        QCOMPARE(failureOf(*c, "Login", {"tst-relogon", "clerk", "wrong"}), QString("帐号或密码无效!"));
        QVERIFY(failureOf(*c, "QuerySQL", {"folioman", "SELECT 1"}).contains("请先登录"));
        QCOMPARE(logRows("tst-relogon", "退出系统"), 1);
        c->close();
        QTest::qWait(300);
        QCOMPARE(logRows("tst-relogon", "退出系统"), 1);
    }

    void keylogin()
    {
        auto c = connectClient();
        QCborArray out;
        QCOMPARE(c->call("keylogin", {"tst-key", "clerk", "pw-1"}, &out).toInteger(), 0);
        QCOMPARE(out.at(0).toString(), QString("folioman"));
        QCOMPARE(out.at(1).toString(), QString("管理员"));
        QCOMPARE(out.at(2).toInteger(), 5);
        QCOMPARE(scalar(*c, "SELECT 3"), 3);
        QCOMPARE(logRows("tst-key", "登录"), 1);
        c->close();
        QTRY_COMPARE(logRows("tst-key", "退出系统"), 1);
    }

    // ---- statements -------------------------------------------------------------------------

    void statementErrors()
    {
        const QString dup = failureOf(*admin, "ExecutSQL", {"folioman", "INSERT INTO dboper(user_name) VALUES('admin')"});
        QVERIFY2(dup.startsWith("1062,\""), qPrintable(dup));
        QVERIFY2(!dup.contains("INSERT"), qPrintable(dup)); // the statement stays on the server
        // Several statements in one call: the failing second takes the first back.
        const QString batch = failureOf(*admin, "ExecutSQL",
                                        {"folioman", "INSERT INTO probe(name) VALUES('batch-1'); INSERT INTO probe(name) VALUES('batch-1')"});
        QVERIFY2(batch.startsWith("1062,\""), qPrintable(batch));
        QCOMPARE(scalar(*admin, "SELECT count(*) FROM probe WHERE name='batch-1'"), 0);
        QCOMPARE(exec(*admin, "INSERT INTO probe(name) VALUES('batch-2'); INSERT INTO probe(name) VALUES('batch-3')"), 2);
        const QString syntax = failureOf(*admin, "QuerySQL", {"folioman", "SELEKT 1"});
        QVERIFY2(syntax.startsWith("1064,\""), qPrintable(syntax));
        QVERIFY(!failureOf(*admin, "QuerySQL", {"folioman`; DROP TABLE probe; --", "SELECT 1"}).isEmpty());
        QCOMPARE(scalar(*admin, "SELECT count(*) FROM probe WHERE name='batch-2'"), 1);
    }

    // A statement that fails after many rows have been read (the answer already holds
    // several pieces) answers its error, never the rows before it as a short result; the
    // connection then serves the next call.
    void failureInTheMiddleOfAnAnswer_data()
    {
        QTest::addColumn<int>("failingRow");
        QTest::newRow("first row") << 1;
        QTest::newRow("after many pieces") << 15000;
        QTest::newRow("last row") << 20000;
    }
    void failureInTheMiddleOfAnAnswer()
    {
        QFETCH(int, failingRow);
        exec(*admin, "CREATE FUNCTION IF NOT EXISTS failAt(n INT, at INT) RETURNS INT DETERMINISTIC "
                     "BEGIN IF n = at THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'row failed'; END IF; RETURN n; END");
        const auto c = connectClient();
        login(*c, "admin", AdminPassword, "tst-midway");
        // About 12 MB of answer: rows of 600 bytes of text.
        const QString sql = QString("SELECT seq, failAt(seq, %1) AS n, repeat('档', 200) AS t FROM seq_1_to_20000").arg(failingRow);
        QCOMPARE(failureOf(*c, "QuerySQL", {"folioman", sql}), QString("1644,\"row failed\""));
        try {
            c->callRaw("QuerySQL", {"folioman", sql});
            QFAIL("the raw call took a failed answer as a result");
        } catch (const Error &e) {
            QCOMPARE(e.text(), QString("1644,\"row failed\""));
        }
        QCOMPARE(query(*c, "SELECT count(*) FROM seq_1_to_20000 WHERE seq < 3").rows.value(0).value(0).toLongLong(), 2);
        // Below the failing row the same statement answers every row.
        const DataPacket whole = query(*c, QString("SELECT seq, failAt(seq, 0) AS n, repeat('档', 200) AS t FROM seq_1_to_20000"));
        QCOMPARE(whole.rows.size(), 20000);
        QCOMPARE(whole.rows.last().at(2).toString(), QString(200, QChar(0x6863)));
    }

    // The database connection lost while an answer is being read (its session killed while it
    // waits between two rows) reaches the client as the database's error, not as the rows read.
    void connectionLostInTheMiddleOfAnAnswer()
    {
        std::atomic<bool> done{false};
        QString failure;
        qsizetype rowsAnswered = -1;
        std::unique_ptr<QThread> reader(QThread::create([&] {
            try {
                const auto c = connectClient();
                login(*c, "admin", AdminPassword, "tst-lost");
                rowsAnswered = query(*c, "SELECT seq, if(seq = 3000, sleep(60), 0) AS pause, repeat('x', 300) AS t "
                                         "FROM seq_1_to_5000 /* lost-midway */")
                                   .rows.size();
            } catch (const Error &e) {
                failure = e.text();
            }
            done = true;
        }));
        reader->start();
        const QString sleeping = "SELECT id FROM information_schema.processlist WHERE state = 'User sleep' "
                                 "AND info LIKE '%lost-midway%' AND info NOT LIKE '%processlist%'";
        QTRY_VERIFY_WITH_TIMEOUT(!query(*admin, sleeping).rows.isEmpty(), 30000);
        exec(*admin, QString("KILL CONNECTION %1").arg(scalar(*admin, sleeping)));
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 30000);
        QVERIFY(reader->wait(10000));
        QCOMPARE(rowsAnswered, qsizetype(-1));
        // Killed (1927) or gone (2013, 2006): which one the client library sees depends on
        // whether the server's last word arrived before the socket closed.
        QVERIFY2(failure.startsWith("1927,\"") || failure.startsWith("2013,\"") || failure.startsWith("2006,\""),
                 qPrintable(failure));
    }

    // Only a statement with the word USE makes the next call choose its database again; a
    // name holding "use" costs no extra statement.
    void currentDatabaseAfterAStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("uses"); // USE statements the call and the next one run
        QTest::newRow("user_name") << "SELECT user_name FROM dboper WHERE user_name='nobody'" << 0;
        QTest::newRow("used, house") << "SELECT 1 AS used, 2 AS house, 'abuse' AS `reuse`" << 0;
        QTest::newRow("USE") << "USE mysql" << 2;
        QTest::newRow("use after another statement") << "SELECT 1; use mysql" << 2;
        QTest::newRow("USE and a quoted name") << "USE`mysql`" << 2;
    }
    void currentDatabaseAfterAStatement()
    {
        QFETCH(QString, sql);
        QFETCH(int, uses);
        const auto c = connectClient();
        login(*c, "admin", AdminPassword, "tst-usedb");
        const auto changes = [&c] {
            return query(*c, "SHOW SESSION STATUS LIKE 'Com_change_db'").rows.value(0).value(1).toLongLong();
        };
        query(*c, "SELECT 1");
        const qint64 before = changes();
        exec(*c, sql);
        QCOMPARE(query(*c, "SELECT database()").rows.value(0).value(0).toString(), QString("folioman"));
        QCOMPARE(changes() - before, qint64(uses));
    }

    void updateRow()
    {
        const QCborValue ins = deltaOf({insertChange("  row-a  ", true, "it's a \\ test")});
        const qint64 id = admin->call("UpdateRow", {"folioman", "probe", ins, "row_id"}).toInteger();
        QVERIFY(id > 0);
        QCOMPARE(scalar(*admin, "SELECT row_id FROM probe WHERE name='row-a'"), id); // trimmed
        QCOMPARE(scalar(*admin, QString("SELECT CAST(flag AS SIGNED) FROM probe WHERE row_id=%1").arg(id)), 1);
        QCOMPARE(query(*admin, QString("SELECT note FROM probe WHERE row_id=%1").arg(id)).rows[0][0].toString(),
                 QString("it's a \\ test"));

        // Modifying: 0 when a row was found, true written as 1 in an UPDATE as well.
        exec(*admin, QString("UPDATE probe SET flag=0 WHERE row_id=%1").arg(id));
        QCOMPARE(admin->call("UpdateRow", {"folioman", "probe", deltaOf({modifyChange(id, 2, false, true)}), "row_id"}).toInteger(), 0);
        QCOMPARE(scalar(*admin, QString("SELECT CAST(flag AS SIGNED) FROM probe WHERE row_id=%1").arg(id)), 1);
        QCOMPARE(admin->call("UpdateRow", {"folioman", "probe", deltaOf({modifyChange(id + 1000, 3, QVariant(), "x")}), "row_id"}).toInteger(), -1);
        QCOMPARE(admin->call("UpdateRow", {"folioman", "probe", QCborValue(QCborValue::Null), "row_id"}).toInteger(), -1);

        // Table and key names are checked before anything runs; a field whose name is no
        // column of the table is not written at all, so its name never reaches the statement.
        QVERIFY(!failureOf(*admin, "UpdateRow", {"folioman", "probe; DROP TABLE probe", ins, "row_id"}).isEmpty());
        QVERIFY(!failureOf(*admin, "UpdateRow", {"folioman", "probe", ins, "row_id=row_id OR 1"}).isEmpty());
        QList<FieldDef> badFields = probeFields();
        badFields[3].name = "note)VALUES(1);DROP TABLE probe;--";
        const qint64 idB = admin->call("UpdateRow", {"folioman", "probe",
                                                      data::encodeDelta(Delta{badFields, {insertChange("row-b", true, "x")}}),
                                                      "row_id"}).toInteger();
        QVERIFY(idB > 0);
        QCOMPARE(scalar(*admin, QString("SELECT count(*) FROM probe WHERE name='row-b' AND note IS NULL AND row_id=%1").arg(idB)), 1);
        exec(*admin, "DELETE FROM probe WHERE name='row-b'");
        const QString dup = failureOf(*admin, "UpdateRow", {"folioman", "probe", ins, "row_id"});
        QVERIFY2(dup.startsWith("1062,\""), qPrintable(dup));
        QCOMPARE(scalar(*admin, "SELECT count(*) FROM probe WHERE name='row-a'"), 1);

        // Deleting.
        DeltaChange del;
        del.kind = ChangeKind::Delete;
        del.oldValues = {id, "row-a", true, QVariant()};
        QCOMPARE(admin->call("UpdateRow", {"folioman", "probe", deltaOf({del}), "row_id"}).toInteger(), 0);
        QCOMPARE(scalar(*admin, "SELECT count(*) FROM probe WHERE name='row-a'"), 0);
    }

    void updateDeltaIsAllOrNothing()
    {
        exec(*admin, "INSERT INTO probe(name, note) VALUES('delta-keep', 'old')");
        const qint64 keep = scalar(*admin, "SELECT row_id FROM probe WHERE name='delta-keep'");
        // Three changes, the second a duplicate: one failure, nothing applied.
        const QCborValue bad = deltaOf({insertChange("delta-1", false, ""), insertChange("delta-keep", false, ""),
                                        modifyChange(keep, 3, "old", "new")});
        QCOMPARE(admin->call("UpdateDelta", {"folioman", "probe", bad, "ignored"}).toInteger(), 1);
        QCOMPARE(scalar(*admin, "SELECT count(*) FROM probe WHERE name='delta-1'"), 0);
        QCOMPARE(query(*admin, QString("SELECT note FROM probe WHERE row_id=%1").arg(keep)).rows[0][0].toString(), QString("old"));

        const QCborValue good = deltaOf({insertChange("delta-1", true, " x "), modifyChange(keep, 3, "old", "new")});
        QCOMPARE(admin->call("UpdateDelta", {"folioman", "probe", good, "row_id"}).toInteger(), 0);
        QCOMPARE(scalar(*admin, "SELECT CAST(flag AS SIGNED) FROM probe WHERE name='delta-1'"), 1);
        QCOMPARE(query(*admin, QString("SELECT note FROM probe WHERE row_id=%1").arg(keep)).rows[0][0].toString(), QString("new"));
        const QString missing = failureOf(*admin, "UpdateDelta", {"folioman", "no_such_table", good, "row_id"});
        QVERIFY2(missing.startsWith("1146,\""), qPrintable(missing));
    }

    // Two clients add one to the same field through deltas, each reading the record again when
    // its change is refused as made by someone else: no increment is lost.
    void twoClientsIncrementingThroughDeltas()
    {
        exec(*admin, "CREATE TABLE counter (row_id INT PRIMARY KEY, n INT NOT NULL); INSERT INTO counter VALUES (1, 0)");
        constexpr int PerClient = 60;
        std::atomic<int> refusals{0};
        const QStringList failures = test::runOnThreads(2, [&](int t) {
            RpcConnection c(QString::fromLatin1(server::DmProgId));
            c.open();
            login(c, "admin", AdminPassword, QString("tst-counter-%1").arg(t));
            for (int done = 0; done < PerClient;) {
                const DataPacket r = query(c, "SELECT * FROM counter WHERE row_id=1");
                DeltaChange change;
                change.kind = ChangeKind::Modify;
                change.oldValues = r.rows.at(0);
                change.newValues = {QVariant(), r.rows.at(0).at(1).toInt() + 1};
                change.assigned = {false, true};
                const QCborValue d = data::encodeDelta(Delta{r.fields, {change}});
                if (c.call("UpdateDelta", {"folioman", "counter", d, "row_id"}).toInteger() == 0)
                    ++done;
                else
                    ++refusals;
            }
        });
        QCOMPARE(failures, QStringList({"", ""}));
        QCOMPARE(scalar(*admin, "SELECT n FROM counter WHERE row_id=1"), 2 * PerClient);
        qInfo("changes refused as made by the other client: %d", refusals.load());
    }

    void providers()
    {
        QCOMPARE(admin->call("AS_GetProviderNames").toArray(), (QCborArray{"dspQuery", "dsFetchInfo", "dsFetchData"}));
        for (int i = 0; i < 30; ++i)
            exec(*admin, QString("INSERT INTO dbloginlog(id,user,eventlog) VALUES('tst-fetch','u','e%1')").arg(i));
        const QString sql = "SELECT * FROM dbloginlog WHERE id='tst-fetch' ORDER BY eventlog";
        QCborArray out;
        DataPacket p = data::decodePacket(admin->call("AS_GetRecords", {"dsFetchData", 25, 0, 2, sql}, &out));
        QCOMPARE(p.rows.size(), 25);
        QCOMPARE(out.at(0).toInteger(), 25);
        QVERIFY(p.fieldIndex("visittime") >= 0);
        p = data::decodePacket(admin->call("AS_GetRecords", {"dsFetchData", 25, 0, 0, ""}, &out));
        QCOMPARE(p.rows.size(), 5);
        p = data::decodePacket(admin->call("AS_GetRecords", {"dsFetchData", 25, 0, 0, ""}, &out));
        QCOMPARE(p.rows.size(), 0);
        QVERIFY(failureOf(*admin, "AS_GetRecords", {"nonesuch", 25, 0, 2, sql}).contains("nonesuch"));
    }

    void attachListOverRpc()
    {
        const QString dir = test::stateDir() + "/attachment/probe/7";
        QDir().mkpath(dir);
        for (const char *f : {"scan.docx", "readme", "it's.jpg"})
            QFile(dir + "/" + f).open(QIODevice::WriteOnly);
        const QString list = admin->call("getAttachList", {"folioman", dir + "/", ".jpg.doc"}).toString();
        QStringList parts;
        SplitQuoted(list, ",", "", parts);
        QCOMPARE(parts, (QStringList{"it's.jpg", "scan.docx"}));
        QCOMPARE(admin->call("getAttachList", {"folioman", dir + "/none", ".jpg"}).toString(), QString());
    }

    // ---- sessions and log rows --------------------------------------------------------------

    // A client left open for longer than the database server's idle limit (eight hours by
    // default: a workstation left on overnight) still gets its answers the next morning.
    void idleClientOutlastsTheServersIdleLimit()
    {
        exec(*admin, "SET GLOBAL wait_timeout = 2");
        const auto restore = qScopeGuard([&] { exec(*admin, "SET GLOBAL wait_timeout = DEFAULT"); });
        auto c = connectClient();
        login(*c, "clerk", "pw-1", "tst-idle");
        QCOMPARE(scalar(*c, "SELECT 41 + 1"), 42);
        QTest::qWait(3500);
        QCOMPARE(scalar(*c, "SELECT 41 + 2"), 43);
        QCOMPARE(exec(*c, "UPDATE probe SET name = name WHERE 1 = 0"), 0);
        // Its log-off row is written after the connection ends: wait for it, so that the
        // tests counting log-off rows after this one do not see it arrive late.
        c->close();
        QTRY_COMPARE(logRows("tst-idle", "退出系统"), 1);
    }

    void releaseWritesTheLogOffRow()
    {
        const qint64 before = scalar(*admin, "SELECT count(*) FROM dbloginlog WHERE eventlog='退出系统'");
        {
            auto idle = connectClient();
            idle->call("getsysDate");
        }
        QTest::qWait(300);
        QCOMPARE(scalar(*admin, "SELECT count(*) FROM dbloginlog WHERE eventlog='退出系统'"), before);

        auto c = connectClient();
        login(*c, "clerk", "pw-1", "tst-release");
        QCOMPARE(logRows("tst-release", "退出系统"), 0);
        c->close();
        QTRY_COMPARE(logRows("tst-release", "退出系统"), 1);
        QTest::qWait(200);
        QCOMPARE(logRows("tst-release", "退出系统"), 1);
        QCOMPARE(scalar(*admin, "SELECT count(*) FROM dbloginlog WHERE eventlog='退出系统'"), before + 1);
    }

    void logRowsOutliveTheAccount()
    {
        exec(*admin, "INSERT INTO dboper(user_name,user_pw,user_oper) VALUES('temp','pw-t','临时工')");
        auto c = connectClient();
        login(*c, "temp", "pw-t", "tst-temp");
        exec(*admin, "DELETE FROM dboper WHERE user_name='temp'");
        c->close();
        QTRY_COMPARE(logRows("tst-temp", "退出系统"), 1);
        const DataPacket p = query(*admin, "SELECT user, oper FROM dbloginlog WHERE id='tst-temp' AND eventlog='退出系统'");
        QCOMPARE(p.rows[0][0].toString(), QString("temp"));
        QCOMPARE(p.rows[0][1].toString(), QString("临时工"));
    }

    void twentyClientsAtOnce()
    {
        constexpr int Clients = 20;
        constexpr int Statements = 300;
        std::vector<QString> failures(Clients);
        std::vector<qint64> rowsSeen(Clients, 0);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int n = 0; n < Clients; ++n) {
            threads.emplace_back(QThread::create([n, &failures, &rowsSeen] {
                try {
                    RpcConnection c(QString::fromLatin1(server::DmProgId));
                    c.open();
                    login(c, "clerk", "pw-1", QString("tst-crowd-%1").arg(n));
                    for (int i = 0; i < Statements; ++i) {
                        if (i % 50 == 49) {
                            // A batch that fails halfway: rolled back in this client only.
                            try {
                                exec(c, QString("INSERT INTO probe(client,n) VALUES(%1,-1); INSERT INTO probe(no_such_column) VALUES(1)").arg(n));
                                throw Error("the failing batch succeeded");
                            } catch (const Error &e) {
                                if (!e.text().startsWith("1054,"))
                                    throw;
                            }
                        } else if (i % 10 == 9) {
                            rowsSeen[size_t(n)] = scalar(c, QString("SELECT count(*) FROM probe WHERE client=%1").arg(n));
                        } else if (exec(c, QString("INSERT INTO probe(client,n) VALUES(%1,%2)").arg(n).arg(i)) != 1) {
                            throw Error("an insert reported no row");
                        }
                    }
                } catch (const Error &e) {
                    failures[size_t(n)] = e.text();
                }
            }));
            threads.back()->start();
        }
        for (auto &t : threads)
            QVERIFY(t->wait(240000));
        // Of every ten statements one is a read or (every fiftieth) a failing batch; the other
        // nine are inserts that must all be there.
        const qint64 inserts = Statements - Statements / 10;
        for (int n = 0; n < Clients; ++n) {
            QVERIFY2(failures[size_t(n)].isEmpty(), qPrintable(failures[size_t(n)]));
            QCOMPARE(scalar(*admin, QString("SELECT count(*) FROM probe WHERE client=%1").arg(n)), inserts);
            QCOMPARE(scalar(*admin, QString("SELECT count(DISTINCT n) FROM probe WHERE client=%1").arg(n)), inserts);
            QVERIFY(rowsSeen[size_t(n)] > 0);
        }
        QCOMPARE(scalar(*admin, "SELECT count(*) FROM probe WHERE n=-1"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(scalar(*admin, "SELECT count(*) FROM dbloginlog WHERE id LIKE 'tst-crowd-%' AND eventlog='退出系统'"),
                                  qint64(Clients), 10000);
    }

    // Last: the server was started for its clients, so it ends after the last one.
    void serverEndsAfterItsLastClient()
    {
        QVERIFY(processAlive(pid));
        admin->close();
        admin.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 30000);
        // It went in order: the guard is free and the next client starts a server on the same data.
        auto c = connectClient();
        QVERIFY(serverPid() != pid);
        login(*c, "admin", AdminPassword, "tst-final");
        QCOMPARE(logRows("tst-admin", "退出系统", c.get()), 1);
        QCOMPARE(logRows("tst-crowd-0", "登录", c.get()), 1);
        const qint64 second = serverPid();
        c->close();
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(second), 30000);
    }
};

FOLIOMAN_TEST_MAIN(TestDM)
#include "tst_dm.moc"
