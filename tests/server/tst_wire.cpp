// The data module under hostile and foreign clients: the real vaultkeeper, started through the
// registry substitute in this run's FOLIOMAN_HOME, reached over real sockets by our own client,
// by raw frames and by an outside client written on Python's cbor2.
#include "DM.h"
#include "DmClient.h"
#include "Dispatch.h"
#include "Error.h"
#include "Frame.h"
#include "PacketCodec.h"
#include "Paths.h"
#include "RpcConnection.h"
#include "SingleInstance.h"
#include "TestSupport.h"
#include "VaultServer.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QLockFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QtEndian>

#include <memory>

#include <csignal>
#include <limits>

#include <unistd.h>

using namespace folioman;
using folioman::com::RpcConnection;
using folioman::data::ChangeKind;
using folioman::data::Delta;
using folioman::data::DeltaChange;
using folioman::data::FieldDef;
using folioman::data::FieldType;

using folioman::test::connectClient;
using folioman::test::failureOf;

namespace {

const QString AdminPassword = QStringLiteral("908172");
const QString Python = QStringLiteral("/usr/bin/python3");
constexpr int ReadDeadlineSeconds = 2; // written to settings.ini before the server starts

QString socketPath()
{
    return win::statePath(QStringLiteral("run/vaultkeeper.DM"));
}

void login(RpcConnection &c, const QString &user, const QString &pw, const QString &id)
{
    QCborArray out;
    if (c.call(QStringLiteral("Login"), {id, user, pw}, &out).toInteger() != 1)
        throw Error(QStringLiteral("unexpected Login answer"));
}

qint64 scalar(RpcConnection &c, const QString &sql)
{
    return data::decodePacket(c.call(QStringLiteral("QuerySQL"), {QStringLiteral("folioman"), sql}))
        .rows.value(0)
        .value(0)
        .toLongLong();
}

qint64 serverPid()
{
    QLockFile lock(win::SingleInstance(QString::fromLatin1(server::InstanceMutex)).lockFileName());
    qint64 pid = 0;
    QString host, app;
    return lock.getLockInfo(&pid, &host, &app) ? pid : 0;
}

// The resident memory of a process in KiB, from /proc.
qint64 residentKiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

QByteArray frameOf(const QCborMap &request)
{
    return com::encodeFrame(request);
}

QCborMap request(qint64 id, const QString &call, const QCborArray &args)
{
    return QCborMap{{QStringLiteral("id"), id}, {QStringLiteral("call"), call}, {QStringLiteral("args"), args}};
}

// A raw connection: frames written as they are, the peer's closing watched.
struct RawClient
{
    QLocalSocket socket;

    bool open()
    {
        socket.connectToServer(socketPath());
        return socket.waitForConnected(5000);
    }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.waitForBytesWritten(5000);
    }
    // The next reply frame's map; empty when the peer closed or nothing came in time.
    QCborMap reply(int ms = 20000)
    {
        com::FrameReader reader;
        QByteArray body;
        QDeadlineTimer until(ms);
        while (!until.hasExpired()) {
            reader.readFrom(&socket);
            if (reader.take(body))
                return com::decodeFrameBody(body);
            if (socket.state() != QLocalSocket::ConnectedState)
                break;
            socket.waitForReadyRead(int(qMax<qint64>(1, until.remainingTime())));
        }
        return {};
    }
    // Whether the server closed this connection within ms.
    bool closedWithin(int ms)
    {
        QDeadlineTimer until(ms);
        while (!until.hasExpired()) {
            if (socket.state() == QLocalSocket::UnconnectedState)
                return true;
            socket.readAll();
            socket.waitForReadyRead(50);
            if (socket.state() != QLocalSocket::ConnectedState)
                return true;
        }
        return false;
    }
};

QList<FieldDef> wireFields()
{
    QList<FieldDef> f;
    f.append({QStringLiteral("row_id"), FieldType::Integer, 0, false, false, true, true, QStringLiteral("wire_t")});
    f.append({QStringLiteral("name"), FieldType::String, 40, false, false, false, false, QStringLiteral("wire_t")});
    return f;
}

QByteArray deltaBodyFor(qint64 id, const QString &call, const QCborArray &before, DeltaChange change,
                        const QCborArray &after)
{
    QCborArray args = before;
    args.append(data::encodeDelta(Delta{wireFields(), {std::move(change)}}));
    for (const QCborValue &v : after)
        args.append(v);
    return request(id, call, args).toCborValue().toCbor();
}

} // namespace

class TestWire : public QObject
{
    Q_OBJECT
    std::unique_ptr<RpcConnection> admin;
    qint64 pid = 0;

    qint64 logRows(const QString &id, const QString &event)
    {
        return scalar(*admin, QStringLiteral("SELECT count(*) FROM dbloginlog WHERE id='%1' AND eventlog='%2'").arg(id, event));
    }

    // Runs the outside client over one connection; one JSON object per reply.
    QList<QJsonObject> runOutsideClient(const QList<QByteArray> &requestLines)
    {
        const QString file = test::writeStateFile(QStringLiteral("wire-requests.jsonl"), requestLines.join('\n'));
        QProcess p;
        p.start(Python, {QFINDTESTDATA("cbor_wire_client.py"), socketPath(), file});
        if (!p.waitForFinished(60000))
            p.kill();
        const QByteArray err = p.readAllStandardError();
        if (p.exitCode() != 0)
            qWarning("outside client: %s", err.constData());
        QList<QJsonObject> replies;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                replies.append(QJsonDocument::fromJson(line).object());
        return replies;
    }

private slots:
    void initTestCase()
    {
        test::writeStateFile("settings.ini",
                             QStringLiteral("[Server]\nRequestReadSeconds=%1\n").arg(ReadDeadlineSeconds).toUtf8());
        QCOMPARE(QProcess::execute(win::programPath(QStringLiteral("vaultkeeper")), {"/regserver"}), 0);
        admin = connectClient();
        pid = serverPid();
        QVERIFY(pid > 0);
        login(*admin, "admin", AdminPassword, "tst-wire-admin");
        admin->call("ExecutSQL", {"folioman", "CREATE TABLE wire_t (row_id INT AUTO_INCREMENT PRIMARY KEY, "
                                              "name VARCHAR(40), d DATE, dt DATETIME, t TIME, b BLOB, f DOUBLE)"});
        admin->call("ExecutSQL", {"folioman", "INSERT INTO wire_t(name,d,dt,t,b,f) VALUES "
                                              "('一','2026-01-02','2026-01-02 03:04:05','06:07:08',x'00ff',1.5),"
                                              "('two',NULL,NULL,NULL,NULL,NULL)"});
    }

    void cleanupTestCase()
    {
        if (admin)
            admin->close();
    }

    // ---- standard CBOR ----------------------------------------------------------------------

    // Every method of the data module answers plain CBOR that a decoder other than Qt's reads.
    void everyReplyReadsWithAnOutsideDecoder()
    {
        const QString folder = win::statePath(QStringLiteral("attachment/wire"));
        QDir().mkpath(folder);
        QFile(folder + "/scan.docx").open(QIODevice::WriteOnly);

        struct Call
        {
            QString method;
            QByteArray line;
        };
        const auto json = [](const QString &call, const QJsonArray &args) {
            return QJsonDocument(QJsonObject{{"call", call}, {"args", args}}).toJson(QJsonDocument::Compact);
        };
        const auto raw = [](const QByteArray &body) {
            return QByteArray("{\"raw\":\"") + body.toHex() + "\"}";
        };
        DeltaChange insert;
        insert.kind = ChangeKind::Insert;
        insert.newValues = {QVariant(), QStringLiteral("from-delta")};
        insert.assigned = {false, true};
        DeltaChange rowInsert = insert;
        rowInsert.newValues = {QVariant(), QStringLiteral("from-row")};
        DeltaChange applied = insert;
        applied.newValues = {QVariant(), QStringLiteral("from-apply")};
        // The request numbers follow the lines: the outside client numbers them 1, 2, ...
        const QList<Call> calls = {
            {"getsysDate", json("getsysDate", {})},
            {"Setip", json("Setip", {"10.1.2.3"})},
            {"SetThreadID", json("SetThreadID", {7})},
            {"Login", json("Login", {"tst-wire-py", "admin", AdminPassword})},
            {"keylogin", json("keylogin", {"tst-wire-py", "admin", AdminPassword})},
            {"ExecutSQL", json("ExecutSQL", {"folioman", "UPDATE wire_t SET f=2.5 WHERE name='一'"})},
            {"QuerySQL", json("QuerySQL", {"folioman", "SELECT * FROM wire_t ORDER BY row_id"})},
            {"UpdateDelta", raw(deltaBodyFor(8, "UpdateDelta", {"folioman", "wire_t"}, insert, {"row_id"}))},
            {"UpdateRow", raw(deltaBodyFor(9, "UpdateRow", {"folioman", "wire_t"}, rowInsert, {"row_id"}))},
            {"getAttachList", json("getAttachList", {"folioman", folder, ".doc"})},
            {"AS_GetProviderNames", json("AS_GetProviderNames", {})},
            {"AS_GetRecords", json("AS_GetRecords", {"dsFetchData", 25, 0, 2, "SELECT * FROM wire_t", QJsonValue(), QJsonValue()})},
            {"AS_ApplyUpdates", raw(deltaBodyFor(13, "AS_ApplyUpdates", {"dspQuery"}, applied, {-1, 0, QCborValue()}))},
            {"AS_Execute", json("AS_Execute", {"dspQuery", "UPDATE wire_t SET f=3 WHERE name='two'", QJsonValue(), QJsonValue()})},
            {"AS_GetParams", json("AS_GetParams", {"dspQuery", QJsonValue()})},
            {"", json("NoSuchMethod", {})},
        };
        QList<QByteArray> lines;
        QSet<QString> called;
        for (const Call &c : calls) {
            lines.append(c.line);
            if (!c.method.isEmpty())
                called.insert(c.method);
        }
        // A method added to the data module must be added here too.
        for (const QString &name : com::invokableMethodNames(&server::TDM::staticMetaObject))
            QVERIFY2(called.contains(name), qPrintable(name + " is not called over the wire"));

        const QList<QJsonObject> replies = runOutsideClient(lines);
        QCOMPARE(replies.size(), calls.size());
        for (int i = 0; i < calls.size(); ++i) {
            const QJsonObject &r = replies.at(i);
            const QByteArray what = (calls.at(i).method + ": " + QJsonDocument(r).toJson(QJsonDocument::Compact)).toUtf8();
            QVERIFY2(!r.contains("decode_error"), what.constData());
            QVERIFY2(r.value("id").toInteger() == i + 1, what.constData());
            if (calls.at(i).method.isEmpty())
                QVERIFY2(r.value("error").toString().contains("Unknown method"), what.constData());
            else
                QVERIFY2(!r.contains("error"), what.constData());
        }
        // The date-time carries its zone and the server's date.
        const QJsonObject date = replies.at(0).value("result").toObject();
        QVERIFY(date.value("zone").toBool());
        QVERIFY2(date.value("datetime").toString().startsWith(QDate::currentDate().toString(Qt::ISODate) + "T00:00:00"),
                 qPrintable(date.value("datetime").toString()));
        // The user record is a byte string of 100 bytes.
        QCOMPARE(replies.at(3).value("out").toArray().at(1).toObject().value("bytes").toString().size(), 200);
        QCOMPARE(replies.at(9).value("result").toString(), QString("'scan.docx'"));
        QCOMPARE(scalar(*admin, "SELECT count(*) FROM wire_t WHERE name IN ('from-delta','from-row','from-apply')"), 3);
        QTRY_COMPARE(logRows("tst-wire-py", "退出系统"), 2);
    }

    // A client that asks for parts gets the same answer, whether the server sends it in parts
    // or all in its reply; any other value of "parts" asks for none. The answer is large enough
    // for parts (about 200 KB).
    void queryAnswersTheSameInParts()
    {
        admin->call("ExecutSQL", {"folioman", "CREATE TABLE wire_parts (n INT PRIMARY KEY, s VARCHAR(40))"});
        admin->call("ExecutSQL", {"folioman", "INSERT INTO wire_parts SELECT * FROM (WITH RECURSIVE c(n) AS "
                                              "(SELECT 0 UNION ALL SELECT n+1 FROM c WHERE n<999) "
                                              "SELECT k*1000+n+1, CONCAT('档案 ', k*1000+n+1) FROM c, (SELECT 0 k UNION ALL "
                                              "SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL "
                                              "SELECT 5) AS ks) AS numbers"});
        const QByteArray query = R"("call": "QuerySQL", "args": ["folioman", "SELECT * FROM wire_parts ORDER BY n"])";
        const QList<QByteArray> lines = {
            QJsonDocument(QJsonObject{{"call", "Login"}, {"args", QJsonArray{"tst-wire-parts", "admin", AdminPassword}}})
                .toJson(QJsonDocument::Compact),
            "{" + query + "}",
            "{" + query + R"(, "parts": true})",
            "{" + query + R"(, "parts": "yes"})",
        };
        QMap<qint64, QJsonArray> rows;
        QMap<qint64, QJsonValue> fields;
        QMap<qint64, int> parts;
        QSet<qint64> answered;
        for (const QJsonObject &frame : runOutsideClient(lines)) {
            const QByteArray what = QJsonDocument(frame).toJson(QJsonDocument::Compact).left(300);
            const qint64 id = frame.value("id").toInteger();
            QVERIFY2(!frame.contains("decode_error") && !frame.contains("error"), what.constData());
            QVERIFY2(!answered.contains(id), what.constData()); // nothing after a reply
            if (frame.contains("discard")) {
                QCOMPARE(frame.value("discard"), QJsonValue(true));
                rows[id] = {};
                continue;
            }
            const bool part = frame.contains("part");
            const QJsonObject packet = frame.value(part ? "part" : "result").toObject();
            if (fields.contains(id))
                QCOMPARE(packet.value("fields"), fields.value(id));
            fields[id] = packet.value("fields");
            for (const QJsonValue row : packet.value("rows").toArray())
                rows[id].append(row);
            if (part)
                ++parts[id];
            else
                answered.insert(id);
        }
        QCOMPARE(answered, (QSet<qint64>{1, 2, 3, 4}));
        QCOMPARE(rows.value(2).size(), 6000);
        QCOMPARE(rows.value(2).at(5999), QJsonValue(QJsonArray{6000, "档案 6000"}));
        QCOMPARE(rows.value(3), rows.value(2));
        QCOMPARE(fields.value(3), fields.value(2));
        QCOMPARE(rows.value(4), rows.value(2));
        QCOMPARE(parts.value(2), 0);
        QCOMPARE(parts.value(4), 0);
        qInfo("the answer asked for in parts came in %d parts", parts.value(3));
        admin->call("ExecutSQL", {"folioman", "DROP TABLE wire_parts"});
    }

    void missingProviderIsNamedInTheScreensLanguage()
    {
        QCOMPARE(failureOf(*admin, "AS_GetParams", {"dspNone", QCborValue()}), QString("数据提供者 dspNone 不存在"));
    }

    // ---- passwords and logons ---------------------------------------------------------------

    void nulInPasswordOrNameIsRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pw");
        QTest::newRow("junk after a nul") << "admin" << AdminPassword + QChar(0) + "junk";
        QTest::newRow("nul at the end") << "admin" << AdminPassword + QChar(0);
        QTest::newRow("nul in the name") << QString("admin") + QChar(0) + "x" << AdminPassword;
    }
    void nulInPasswordOrNameIsRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, pw);
        auto c = connectClient();
        QCOMPARE(failureOf(*c, "Login", {"tst-wire-nul", user, pw}), QString("帐号或密码无效!"));
        QCborArray out;
        QCOMPARE(c->call("keylogin", {"tst-wire-nul", user, pw}, &out).toInteger(), -2);
        QVERIFY(failureOf(*c, "QuerySQL", {"folioman", "SELECT 1"}).contains("请先登录"));
        QCOMPARE(logRows("tst-wire-nul", "登录"), 0);
    }

    // A caller id the log cannot hold is refused before anything is written, and the object
    // stays logged off.
    void overlongCallerIdIsRefusedBeforeAnyWrite_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("Login") << "Login";
        QTest::newRow("keylogin") << "keylogin";
    }
    void overlongCallerIdIsRefusedBeforeAnyWrite()
    {
        QFETCH(QString, method);
        const QString longId = QString("tst-long-") + QString(56, QChar(u'档')); // 65 characters
        admin->call("ExecutSQL", {"folioman", "UPDATE dboper SET threadid=0 WHERE user_name='admin'"});
        auto c = connectClient();
        c->call("SetThreadID", {4242});
        const QString text = failureOf(*c, method, {longId, "admin", AdminPassword});
        QVERIFY2(text.contains("登录标识过长"), qPrintable(text));
        QVERIFY(failureOf(*c, "QuerySQL", {"folioman", "SELECT 1"}).contains("请先登录"));
        QVERIFY(scalar(*admin, "SELECT threadid FROM dboper WHERE user_name='admin'") != 4242);
        QCOMPARE(scalar(*admin, "SELECT count(*) FROM dbloginlog WHERE id LIKE 'tst-long-%'"), 0);

        // The longest id the column holds logs on, and its session ends with its own row.
        const QString id64 = QString("tst-64-") + QString(57, QChar(u'档'));
        QCOMPARE(id64.size(), 64);
        login(*c, "admin", AdminPassword, id64);
        QCOMPARE(logRows(id64, "登录"), 1);
        // A refused logon after it ends that session too.
        QVERIFY(failureOf(*c, method, {longId, "admin", AdminPassword}).contains("登录标识过长"));
        QVERIFY(failureOf(*c, "QuerySQL", {"folioman", "SELECT 1"}).contains("请先登录"));
        QCOMPARE(logRows(id64, "退出系统"), 1);
        c->close();
        QTest::qWait(300);
        QCOMPARE(logRows(id64, "退出系统"), 1);
        admin->call("ExecutSQL", {"folioman", "DELETE FROM dbloginlog WHERE id='" + id64 + "'"});
    }

    // Every logon row gets its logout row, however the session ends.
    void everyLogonRowGetsItsLogoutRow()
    {
        auto c = connectClient();
        login(*c, "admin", AdminPassword, "tst-pair-a");
        login(*c, "admin", AdminPassword, "tst-pair-a"); // a second logon on the object
        QCborArray out;
        QCOMPARE(c->call("keylogin", {"tst-pair-b", "admin", AdminPassword}, &out).toInteger(), 0);
        QCOMPARE(c->call("keylogin", {"tst-pair-b", "admin", "wrong"}, &out).toInteger(), -2);
        login(*c, "admin", AdminPassword, "tst-pair-c");
        c->close();
        QTRY_COMPARE(logRows("tst-pair-c", "退出系统"), 1);
        for (const char *id : {"tst-pair-a", "tst-pair-b", "tst-pair-c"})
            QCOMPARE(logRows(id, "退出系统"), logRows(id, "登录"));
        QCOMPARE(logRows("tst-pair-a", "登录"), 2);
    }

    // ---- numbers ----------------------------------------------------------------------------

    void integersThatDoNotFitAreRefused_data()
    {
        QTest::addColumn<QCborValue>("value");
        QTest::newRow("2^31") << QCborValue(qint64(1) << 31);
        QTest::newRow("2^40+5") << QCborValue((qint64(1) << 40) + 5);
        QTest::newRow("-2^31-1") << QCborValue(-(qint64(1) << 31) - 1);
        QTest::newRow("1.9") << QCborValue(1.9);
        QTest::newRow("nan") << QCborValue(qQNaN());
    }
    void integersThatDoNotFitAreRefused()
    {
        QFETCH(QCborValue, value);
        auto c = connectClient();
        const QString text = failureOf(*c, "SetThreadID", {value});
        QVERIFY2(text.startsWith("Argument 1 of SetThreadID cannot be converted from"), qPrintable(text));
        // The connection stays usable and a fitting value still arrives.
        c->call("SetThreadID", {qint64(std::numeric_limits<int>::max())});
        login(*c, "admin", AdminPassword, "tst-wire-int");
        QCOMPARE(scalar(*admin, "SELECT threadid FROM dboper WHERE user_name='admin'"), std::numeric_limits<int>::max());
    }

    // A key of 1.6 is no key of row 2: refused where the key is an integer field, matching no
    // row where it is a float.
    void fractionalKeyTouchesNoRow_data()
    {
        QTest::addColumn<int>("keyType");
        QTest::addColumn<bool>("refused");
        QTest::newRow("integer key") << int(FieldType::Integer) << true;
        QTest::newRow("float key") << int(FieldType::Float) << false;
    }
    void fractionalKeyTouchesNoRow()
    {
        QFETCH(int, keyType);
        QFETCH(bool, refused);
        auto c = connectClient();
        login(*c, "admin", AdminPassword, "tst-wire-key");
        QList<FieldDef> fields = wireFields();
        fields[0].type = FieldType::Float;
        DeltaChange change;
        change.kind = ChangeKind::Modify;
        change.oldValues = {1.6, QVariant()};
        change.newValues = {QVariant(), QStringLiteral("moved-by-a-fraction")};
        change.assigned = {false, true};
        QCborMap delta = data::encodeDelta(Delta{fields, {change}}).toMap();
        if (FieldType(keyType) == FieldType::Integer) {
            // Our encoder refuses to write it (it never rounds); an outside client may send it.
            fields[0].type = FieldType::Integer;
            QVERIFY_THROWS_EXCEPTION(Error, data::encodeDelta(Delta{fields, {change}}));
            QCborArray defs = delta.value(QStringLiteral("fields")).toArray();
            QCborMap key = defs.at(0).toMap();
            key.insert(QStringLiteral("type"), QStringLiteral("integer"));
            defs[0] = key;
            delta.insert(QStringLiteral("fields"), defs);
        }
        const QCborArray args{"folioman", "wire_t", delta, "row_id"};
        const QString text = failureOf(*c, "UpdateRow", args);
        if (refused)
            QVERIFY2(!text.isEmpty(), "the call was not refused");
        else
            QCOMPARE(c->call("UpdateRow", args).toInteger(), -1);
        QCOMPARE(scalar(*admin, "SELECT count(*) FROM wire_t WHERE name='moved-by-a-fraction'"), 0);
    }

    // ---- frames -----------------------------------------------------------------------------

    // A length beyond the request bound closes the connection at once, before the body.
    void oversizedRequestIsRefusedAtItsLength()
    {
        RawClient raw;
        QVERIFY(raw.open());
        QByteArray prefix(4, '\0');
        qToBigEndian(quint32(com::kMaxRequestSize + 1), prefix.data());
        raw.send(prefix + "\xA1");
        QVERIFY(raw.closedWithin(5000));
        QVERIFY(::kill(pid_t(pid), 0) == 0);
    }

    // A small request holding more items than the bound is closed without an answer.
    void requestWithTooManyItemsIsRefused()
    {
        // {"id":1,"call":"getsysDate","args":[0, 0, ...]}: seven items and one byte for each
        // element of the array.
        const auto frameWith = [](qint64 elements) {
            QByteArray body("\xA3\x62id\x01\x64" "call\x6AgetsysDate\x64" "args\x9A", 27);
            QByteArray count(4, '\0');
            qToBigEndian(quint32(elements), count.data());
            body += count + QByteArray(elements, '\0');
            QByteArray frame(4, '\0');
            qToBigEndian(quint32(body.size()), frame.data());
            return frame + body;
        };
        const qint64 atBound = qint64(com::kMaxRequestItems) - 7;
        RawClient raw;
        QVERIFY(raw.open());
        raw.send(frameWith(atBound + 1));
        QVERIFY(raw.reply(5000).isEmpty());
        QVERIFY(raw.closedWithin(5000));
        // At the bound the same request is an ordinary call (one with too many arguments).
        RawClient fits;
        QVERIFY(fits.open());
        fits.send(frameWith(atBound));
        const QString text = fits.reply().value(QStringLiteral("error")).toString();
        QVERIFY2(text.contains("Wrong number of arguments"), qPrintable(text));
    }

    void halfSentFrameIsClosedAfterTheDeadline_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("part of the length") << QByteArray("\0\0", 2);
        QTest::newRow("part of the body") << QByteArray("\0\0\0\x40\xA3\x62id\x01", 9);
    }
    void halfSentFrameIsClosedAfterTheDeadline()
    {
        QFETCH(QByteArray, bytes);
        auto idle = connectClient();
        login(*idle, "admin", AdminPassword, "tst-wire-idle");
        RawClient raw;
        QVERIFY(raw.open());
        QElapsedTimer t;
        t.start();
        raw.send(bytes);
        QVERIFY(!raw.closedWithin(ReadDeadlineSeconds * 1000 / 2));
        QVERIFY(raw.closedWithin(ReadDeadlineSeconds * 1000 * 4));
        QVERIFY2(t.elapsed() >= ReadDeadlineSeconds * 1000 - 100, qPrintable(QString::number(t.elapsed())));
        // The logged-on client that sent nothing meanwhile is served as before.
        QCOMPARE(scalar(*idle, "SELECT 11"), 11);
    }

    // Replies the client does not read stop its requests being read; they go when it closes.
    void unreadRepliesAreBounded()
    {
        RawClient raw;
        QVERIFY(raw.open());
        raw.send(frameOf(request(1, "Login", {"tst-wire-unread", "admin", AdminPassword})));
        QVERIFY(raw.reply().contains(QStringLiteral("result")));
        // About 1 MiB an answer, 400 of them asked for and none read.
        const QByteArray ask = frameOf(request(2, "QuerySQL", {"folioman", "SELECT REPEAT('x', 1048576)"}));
        QByteArray all;
        for (int i = 0; i < 400; ++i)
            all += ask;
        const qint64 before = residentKiB(pid);
        QVERIFY(before > 0);
        raw.socket.write(all);
        raw.socket.flush();
        QTest::qWait(3000); // time enough for the server to answer far more than the bound
        const qint64 grown = residentKiB(pid) - before;
        qInfo("vaultkeeper grew by %lld KiB with 400 MiB of replies unread", grown);
        QVERIFY2(grown < 200 * 1024, qPrintable(QString::number(grown)));
        raw.socket.abort();
        QTRY_COMPARE_WITH_TIMEOUT(logRows("tst-wire-unread", "退出系统"), 1, 20000);
        QCOMPARE(scalar(*admin, "SELECT 12"), 12);
    }

    // ---- attachments ------------------------------------------------------------------------

    void attachmentListStaysInsideTheRoot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error"); // part of the refusal; "" when listed
        QTest::addColumn<QString>("listed");
        const QString root = win::statePath(QStringLiteral("attachment"));
        QTest::newRow("inside") << root + "/case/1" << "" << "'a.jpg'";
        QTest::newRow("relative to the root") << "case/1" << "" << "'a.jpg'";
        QTest::newRow("missing inside") << root + "/case/none" << "" << "";
        QTest::newRow("dot-dot") << root + "/case/../../outside" << "不能含有" << "";
        QTest::newRow("dot-dot, backslashes") << root + "\\case\\..\\.." << "不能含有" << "";
        QTest::newRow("outside") << win::statePath(QStringLiteral("outside")) << "不在附件目录" << "";
        QTest::newRow("root's sibling with its name as prefix") << root + "-x" << "不在附件目录" << "";
        QTest::newRow("link out of the root") << root + "/case/out" << "经链接指向附件目录之外" << "";
        QTest::newRow("link out, below it") << root + "/case/out/deeper" << "经链接指向附件目录之外" << "";
    }
    void attachmentListStaysInsideTheRoot()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        QFETCH(QString, listed);
        const QString root = win::statePath(QStringLiteral("attachment"));
        QDir().mkpath(root + "/case/1");
        QDir().mkpath(win::statePath(QStringLiteral("outside/deeper")));
        QDir().mkpath(root + "-x");
        QFile(root + "/case/1/a.jpg").open(QIODevice::WriteOnly);
        QFile(win::statePath(QStringLiteral("outside/secret.jpg"))).open(QIODevice::WriteOnly);
        QFile(win::statePath(QStringLiteral("outside/deeper/secret.jpg"))).open(QIODevice::WriteOnly);
        QFile::link(win::statePath(QStringLiteral("outside")), root + "/case/out");
        // A link out among the files of a listed folder is not listed either.
        QFile::link(win::statePath(QStringLiteral("outside/secret.jpg")), root + "/case/1/b.jpg");
        const QString text = failureOf(*admin, "getAttachList", {"folioman", path, ".jpg"});
        if (error.isEmpty()) {
            QVERIFY2(text.isEmpty(), qPrintable(text));
            QCOMPARE(admin->call("getAttachList", {"folioman", path, ".jpg"}).toString(), listed);
        } else {
            QVERIFY2(text.contains(error), qPrintable(text));
        }
    }

    // The root is the one the client's settings file of the state folder names.
    void attachmentRootComesFromTheSettingsFile()
    {
        const QString other = win::statePath(QStringLiteral("elsewhere"));
        QDir().mkpath(other + "/7");
        QFile(other + "/7/c.pdf").open(QIODevice::WriteOnly);
        test::writeStateFile("folioman.ini", ("[系统]\n附件=" + other + "/\n").toUtf8());
        QCOMPARE(admin->call("getAttachList", {"folioman", other + "/7", ".pdf"}).toString(), QString("'c.pdf'"));
        QVERIFY(failureOf(*admin, "getAttachList", {"folioman", win::statePath(QStringLiteral("attachment/case/1")), ".jpg"})
                    .contains("不在附件目录"));
        // A root written with backslashes, as settings files carried over from Windows have it.
        test::writeStateFile("folioman.ini", ("[系统]\n附件=" + QString(other).replace('/', '\\') + "\\\n").toUtf8());
        QCOMPARE(admin->call("getAttachList", {"folioman", other + "/7", ".pdf"}).toString(), QString("'c.pdf'"));
        QFile::remove(win::statePath(QStringLiteral("folioman.ini")));
    }
};

FOLIOMAN_TEST_MAIN(TestWire)
#include "tst_wire.moc"
