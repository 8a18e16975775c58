#include "Activation.h"
#include "Error.h"
#include "Frame.h"
#include "PacketCodec.h"
#include "Paths.h"
#include "RpcConnection.h"
#include "RpcServer.h"
#include "TestObject.h"
#include "TestSupport.h"

#include <QCborArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <future>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

using namespace folioman::com;

namespace {

// The server runs on a thread of its own, as in the server program (where it runs on the
// main thread): the test's own thread blocks in synchronous calls.
class ServerThread
{
public:
    explicit ServerThread(const QString &progId = QStringLiteral("folioman.RpcTest"),
                          RpcServer::Factory factory = [] { return std::make_unique<TestObject>(); })
    {
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.start();
        run([&] {
            m_server = new RpcServer(progId, factory);
            QObject::connect(m_server, &RpcServer::lastObjectReleased, m_server, [this] { ++lastReleased; });
            m_server->listen();
        });
    }
    ~ServerThread()
    {
        run([&] {
            delete m_server;
            delete m_context;
        });
        m_thread.quit();
        m_thread.wait();
    }
    QString path() const { return m_server->socketPath(); }
    void setMaxUnsentBytes(qint64 bytes)
    {
        run([&] { m_server->setMaxUnsentBytes(bytes); });
    }
    void setReadDeadline(int ms)
    {
        run([&] { m_server->setReadDeadline(ms); });
    }
    int objectCount()
    {
        int n = 0;
        run([&] { n = m_server->objectCount(); });
        return n;
    }
    template <class F>
    void run(F f)
    {
        QMetaObject::invokeMethod(m_context, f, Qt::BlockingQueuedConnection);
    }

    std::atomic<int> lastReleased{0};

private:
    QThread m_thread;
    QObject *m_context = nullptr;
    RpcServer *m_server = nullptr;
};

QByteArray frameOf(const QByteArray &body)
{
    QByteArray frame(4, '\0');
    qToBigEndian(quint32(body.size()), frame.data());
    return frame + body;
}

QByteArray requestBody(const QCborMap &map)
{
    return map.toCborValue().toCbor();
}

// A frame spoilt in one of four ways, for the fuzz tests.
QByteArray mutated(const QByteArray &valid, int kind, QRandomGenerator &random)
{
    QByteArray bytes = valid;
    if (kind == 0) { // flip bytes
        for (int n = 1 + int(random.bounded(4)); n > 0; --n)
            bytes[int(random.bounded(int(bytes.size())))] = char(random.bounded(256));
    } else if (kind == 1) { // cut short, length kept
        bytes.truncate(4 + int(random.bounded(int(bytes.size()) - 4)));
    } else if (kind == 2) { // random body with a matching length
        QByteArray body(int(random.bounded(64)), '\0');
        for (auto &b : body)
            b = char(random.bounded(256));
        bytes = frameOf(body);
    } else { // a random length prefix
        qToBigEndian(random.generate(), bytes.data());
    }
    return bytes;
}

void appendInPieces(FrameReader &reader, QByteArrayView bytes, QRandomGenerator &random)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype piece = qMin<qsizetype>(1 + random.bounded(200), bytes.size() - at);
        reader.append(bytes.sliced(at, piece));
        at += piece;
    }
}

QByteArray replyBody(qint64 id, const QByteArray &encodedResult)
{
    return "\xa3\x62id" + QCborValue(id).toCbor() + "\x66result" + encodedResult + "\x63out\x80";
}

// What decoding a body answers, as text: the error, or the reply's parts.
QString treeOutcome(QByteArrayView body)
{
    try {
        const QCborMap map = decodeFrameBody(body);
        return map.value(QLatin1String("id")).toDiagnosticNotation() + ' ' +
               map.value(QLatin1String("error")).toDiagnosticNotation() + ' ' +
               map.value(QLatin1String("out")).toDiagnosticNotation() + ' ' +
               map.value(QLatin1String("result")).toDiagnosticNotation();
    } catch (const folioman::Error &e) {
        return e.text();
    }
}

QString rawOutcome(QByteArrayView body)
{
    try {
        const RawReply reply = decodeRawReply(body.toByteArray());
        const QCborValue result = reply.result.isEmpty() ? QCborValue() : QCborValue::fromCbor(reply.result);
        return reply.id.toDiagnosticNotation() + ' ' + reply.error.toDiagnosticNotation() + ' ' +
               reply.out.toDiagnosticNotation() + ' ' + result.toDiagnosticNotation();
    } catch (const folioman::Error &e) {
        return e.text();
    }
}

// A server that answers the first request it gets with the bytes it is given, whatever they
// are: for replies no real server sends.
class CannedServer
{
public:
    explicit CannedServer(QByteArray reply)
        : m_path(folioman::win::runDir() + QStringLiteral("/canned")),
          m_thread(QThread::create([this, reply = std::move(reply)] { serve(reply); }))
    {
        m_thread->start();
        m_listening.get_future().wait();
    }
    ~CannedServer() { m_thread->wait(); }
    QString path() const { return m_path; }

private:
    void serve(const QByteArray &reply)
    {
        QLocalServer server;
        QLocalServer::removeServer(m_path);
        server.listen(m_path);
        m_listening.set_value();
        if (!server.waitForNewConnection(10000))
            return;
        QLocalSocket *client = server.nextPendingConnection();
        FrameReader reader;
        QByteArrayView request;
        while (!reader.next(request) && client->waitForReadyRead(10000))
            reader.readFrom(client);
        client->write(reply);
        client->waitForBytesWritten(10000);
        if (client->state() == QLocalSocket::ConnectedState)
            client->waitForDisconnected(10000);
    }

    QString m_path;
    std::promise<void> m_listening;
    std::unique_ptr<QThread> m_thread;
};

// The data layer's packet as a data module answers a query: written straight as CBOR.
class PacketObject : public QObject
{
    Q_OBJECT
public:
    static folioman::data::DataPacket sample()
    {
        using folioman::data::FieldType;
        folioman::data::DataPacket p;
        const std::pair<const char *, FieldType> fields[] = {
            {"id", FieldType::Integer}, {"title", FieldType::String}, {"filed", FieldType::DateTime},
            {"scan", FieldType::Blob}, {"kept", FieldType::Boolean}};
        for (const auto &[name, type] : fields) {
            folioman::data::FieldDef f;
            f.name = QLatin1String(name);
            f.type = type;
            p.fields.append(f);
        }
        p.rows = {{1, QStringLiteral("文书档案 𠀀"), QDateTime(QDate(2026, 12, 27), QTime(9, 30)),
                   QByteArray("\x00\xff", 2), true},
                  {2, QVariant(), QVariant(), QByteArray(), false}};
        return p;
    }
    Q_INVOKABLE folioman::com::EncodedCbor QuerySQL(QString &sob)
    {
        sob = QStringLiteral("folioman");
        return {folioman::data::packetToBytes(sample())};
    }
};

bool processAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z';
}

// A packet of TestObject's answers in parts as one word: the kind ('p' a part, 'r' the result)
// and the first and last of its rows, which must follow one another ("r" alone: no rows).
QString rowsWord(char kind, const QByteArray &packet)
{
    const folioman::data::DataPacket p = folioman::data::packetFromBytes(packet);
    QString word(QLatin1Char{kind});
    if (p.rows.isEmpty())
        return word;
    const qint64 first = p.rows.front().at(0).toLongLong();
    for (qsizetype i = 0; i < p.rows.size(); ++i)
        if (p.rows.at(i).at(0).toLongLong() != first + i || p.rows.at(i).at(1).toString() != QStringLiteral("档案 %1").arg(first + i))
            return word + QStringLiteral(" out of order at %1").arg(i);
    return word + QStringLiteral("%1-%2").arg(first).arg(first + p.rows.size() - 1);
}

QByteArray framesOf(const QList<QCborMap> &maps)
{
    QByteArray bytes;
    for (const QCborMap &m : maps)
        bytes += frameOf(m.toCborValue().toCbor());
    return bytes;
}

QCborMap partFrame(qint64 id, const QCborValue &part)
{
    return QCborMap{{QLatin1String("id"), id}, {QLatin1String("part"), part}};
}

QCborMap resultFrame(qint64 id, const QCborValue &result)
{
    return QCborMap{{QLatin1String("id"), id}, {QLatin1String("result"), result}, {QLatin1String("out"), QCborArray()}};
}

QString peerPath()
{
    return folioman::win::programPath("rpc_peer");
}

} // namespace

class TestRpc : public QObject
{
    Q_OBJECT
private slots:
    void manyClientsSideBySide()
    {
        ServerThread server;
        constexpr int clients = 20;
        constexpr int calls = 150;
        std::mutex lock;
        QStringList failures;
        std::set<QString> threads;
        std::latch allConnected(clients);
        std::vector<std::thread> workers;
        for (int c = 0; c < clients; ++c) {
            workers.emplace_back([&, c] {
                try {
                    RpcConnection connection;
                    connection.connectTo(server.path());
                    const QString thread = connection.invoke("ThreadId").toString();
                    {
                        std::lock_guard g(lock);
                        threads.insert(thread);
                    }
                    allConnected.arrive_and_wait(); // all twenty objects alive at once
                    for (int i = 1; i <= calls; ++i) {
                        const qint64 next = connection.invoke("next").toLongLong();
                        const QString tag = QStringLiteral("客户%1-%2").arg(c).arg(i);
                        const QString echo = connection.invoke("Echo", {tag}).toString();
                        if (next != i || echo != tag) {
                            std::lock_guard g(lock);
                            failures << QStringLiteral("client %1 call %2: %3 %4").arg(c).arg(i).arg(next).arg(echo);
                            return;
                        }
                    }
                } catch (const folioman::Error &e) {
                    std::lock_guard g(lock);
                    failures << e.text();
                }
            });
        }
        for (auto &w : workers)
            w.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QCOMPARE(int(threads.size()), clients); // one thread per object
        QTRY_COMPARE(server.objectCount(), 0);
        QVERIFY(server.lastReleased >= 1);
    }

    void oneClientDoesNotHoldUpAnother()
    {
        ServerThread server;
        std::atomic<bool> slowDone{false};
        std::thread slow([&] {
            RpcConnection connection;
            connection.connectTo(server.path());
            connection.invoke("Sleep", {3000});
            slowDone = true;
        });
        QTRY_COMPARE(server.objectCount(), 1);
        RpcConnection quick;
        quick.connectTo(server.path());
        QCOMPARE(quick.invoke("Add", {1, 2}), QVariant(qint64(3)));
        QVERIFY(!slowDone); // answered while the other client's call still runs
        slow.join();
    }

    void clientKilledMidCall()
    {
        ServerThread server;
        RpcConnection other;
        other.connectTo(server.path());
        QCOMPARE(other.invoke("Next"), QVariant(qint64(1)));

        QProcess peer;
        peer.start(peerPath(), {"--call", server.path(), "Sleep", "2000"});
        QVERIFY2(peer.waitForStarted(), qPrintable(peer.errorString()));
        QVERIFY(peer.waitForReadyRead(10000));
        QVERIFY(peer.readAll().startsWith("calling"));
        QTRY_COMPARE(server.objectCount(), 2);
        QTest::qWait(200); // the call has reached the object
        peer.kill();
        QVERIFY(peer.waitForFinished());
        QCOMPARE(peer.exitStatus(), QProcess::CrashExit);

        // The others are served while and after the dead client's call ends.
        QCOMPARE(other.invoke("Next"), QVariant(qint64(2)));
        RpcConnection fresh;
        fresh.connectTo(server.path());
        QCOMPARE(fresh.invoke("Echo", {"还在"}), QVariant(QString("还在")));
        QTRY_COMPARE_WITH_TIMEOUT(server.objectCount(), 2, 10000); // the dead one is released
        QCOMPARE(other.invoke("Next"), QVariant(qint64(3)));
    }

    void badFramesCloseOnlyThatConnection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QCborMap good;
        good.insert(QLatin1String("id"), 1);
        good.insert(QLatin1String("call"), "Add");
        good.insert(QLatin1String("args"), QCborArray{1, 2});
        QCborMap noCall;
        noCall.insert(QLatin1String("id"), 1);
        QCborMap textId = good;
        textId.insert(QLatin1String("id"), "1");
        QCborMap argsNotArray = good;
        argsNotArray.insert(QLatin1String("args"), 5);
        QByteArray oversized(4, '\0');
        qToBigEndian(quint32(kMaxFrameSize + 1), oversized.data());

        QTest::newRow("not cbor") << frameOf("\xff\xfe\xfd");
        QTest::newRow("array, not map") << frameOf(QCborValue(QCborArray{1}).toCbor());
        QTest::newRow("bytes after the map") << frameOf(requestBody(good) + "x");
        QTest::newRow("truncated map") << frameOf(requestBody(good).left(10));
        QTest::newRow("empty body") << frameOf({});
        QTest::newRow("no call") << frameOf(requestBody(noCall));
        QTest::newRow("id not integer") << frameOf(requestBody(textId));
        QTest::newRow("args not array") << frameOf(requestBody(argsNotArray));
        QTest::newRow("nesting too deep") << frameOf("\xa1\x64" "args" + QByteArray(200000, '\x81') + '\x00');
        QTest::newRow("array claiming 2^64 items") << frameOf("\xa1\x64" "args" "\x9b\xff\xff\xff\xff\xff\xff\xff\xff");
        QTest::newRow("text claiming 4 GiB") << frameOf("\xa1\x64" "call" "\x7a\xff\xff\xff\xff" "ab");
        QTest::newRow("oversized length") << oversized;
        QTest::newRow("length 0xffffffff") << QByteArray("\xff\xff\xff\xff", 4);
    }
    void badFramesCloseOnlyThatConnection()
    {
        QFETCH(QByteArray, bytes);
        ServerThread server;
        RpcConnection client;
        client.connectTo(server.path());
        QCOMPARE(client.invoke("Next"), QVariant(qint64(1)));

        QLocalSocket bad;
        bad.connectToServer(server.path());
        QVERIFY(bad.waitForConnected());
        bad.write(bytes);
        QVERIFY(bad.waitForBytesWritten());
        QVERIFY(bad.state() == QLocalSocket::UnconnectedState || bad.waitForDisconnected(5000));
        QCOMPARE(bad.bytesAvailable(), 0); // no answer was sent

        QCOMPARE(client.invoke("Next"), QVariant(qint64(2)));
        RpcConnection another;
        another.connectTo(server.path());
        QCOMPARE(another.invoke("Add", {2, 2}), QVariant(qint64(4)));
    }

    // A server that closes ends every connection, idle, with half a request in or sending
    // parts nobody reads, once their calls are done; their clients learn it at their next call.
    void closingTheServerEndsItsConnections()
    {
        auto server = std::make_unique<ServerThread>();
        RpcConnection idle;
        idle.connectTo(server->path());
        QCOMPARE(idle.invoke("Next"), QVariant(qint64(1)));
        QLocalSocket half;
        half.connectToServer(server->path());
        QVERIFY(half.waitForConnected());
        half.write(QByteArray("\0\0\0\x20\xa3", 5));
        QVERIFY(half.waitForBytesWritten());
        std::thread busy([path = server->path()] {
            RpcConnection c;
            c.connectTo(path);
            c.invoke("Sleep", {500});
        });
        // A call sending parts to a client that reads none waits for it, until the server closes.
        QLocalSocket deaf;
        deaf.connectToServer(server->path());
        QVERIFY(deaf.waitForConnected());
        deaf.write(frameOf(requestBody({{QLatin1String("id"), 1}, {QLatin1String("call"), "PartsScript"},
                                        {QLatin1String("args"), QCborArray{"g"}}, {QLatin1String("parts"), true}})));
        QVERIFY(deaf.waitForBytesWritten());
        QTRY_COMPARE(server->objectCount(), 3);
        server.reset(); // waits for the sleeping call, then for every connection to end
        busy.join();
        QVERIFY(half.state() == QLocalSocket::UnconnectedState || half.waitForDisconnected(5000));
        QCOMPARE(TestObject().LastPartFailure(), QString("服务器正在关闭"));
        try {
            idle.invoke("Next");
            QFAIL("a call went through after the server closed");
        } catch (const folioman::Error &e) {
            QVERIFY2(e.text().contains("连接已断开"), qPrintable(e.text()));
        }
    }

    void halfAFrameBlocksNobody()
    {
        ServerThread server;
        QLocalSocket slow;
        slow.connectToServer(server.path());
        QVERIFY(slow.waitForConnected());
        const QByteArray frame = encodeFrame(QCborMap{{QLatin1String("id"), 7}, {QLatin1String("call"), "Add"},
                                                      {QLatin1String("args"), QCborArray{20, 22}}});
        slow.write(frame.left(6));
        slow.waitForBytesWritten();
        RpcConnection client;
        client.connectTo(server.path());
        QCOMPARE(client.invoke("Add", {1, 1}), QVariant(qint64(2)));
        // The rest arrives later and is answered as one call.
        slow.write(frame.mid(6));
        FrameReader reader;
        QByteArrayView body;
        while (!reader.next(body)) {
            QVERIFY(slow.waitForReadyRead(5000));
            reader.readFrom(&slow);
        }
        const QCborMap reply = decodeFrameBody(body);
        QCOMPARE(reply.value(QLatin1String("id")).toInteger(), 7);
        QCOMPARE(reply.value(QLatin1String("result")).toInteger(), 42);
    }

    // The read deadline holds for each frame: requests that keep coming, each begun before the
    // one before it is whole, are all answered.
    void readDeadlineCountsForEachFrame()
    {
        ServerThread server;
        server.setReadDeadline(800);
        QLocalSocket client;
        client.connectToServer(server.path());
        QVERIFY(client.waitForConnected());
        constexpr int frames = 8;
        QByteArray stream;
        for (int i = 1; i <= frames; ++i)
            stream += encodeFrame(QCborMap{{QLatin1String("id"), i}, {QLatin1String("call"), "Add"},
                                           {QLatin1String("args"), QCborArray{i, 100}}});
        const qsizetype step = stream.size() / frames; // the frames are of one length
        FrameReader reader;
        QByteArrayView body;
        int answered = 0;
        // Every write but the last ends in the middle of a frame.
        for (qsizetype at = 0; at < stream.size(); at += at == 0 ? step / 2 : step) {
            client.write(stream.mid(at, at == 0 ? step / 2 : step));
            QVERIFY(client.waitForBytesWritten());
            QTest::qWait(300); // over the deadline in all, within it for each frame
            reader.readFrom(&client);
            while (reader.next(body)) {
                ++answered;
                QCOMPARE(decodeFrameBody(body).value(QLatin1String("result")).toInteger(), answered + 100);
            }
            QVERIFY2(client.state() == QLocalSocket::ConnectedState, qPrintable(QString::number(at)));
        }
        while (answered < frames && client.waitForReadyRead(5000)) {
            reader.readFrom(&client);
            while (reader.next(body))
                ++answered;
        }
        QCOMPARE(answered, frames);
    }

    void valuesCrossUnchanged_data()
    {
        QTest::addColumn<QCborValue>("value");
        QByteArray record;
        for (int i = 0; i < 100; ++i)
            record.append(char(i * 37 + 200)); // every kind of byte, NUL and invalid UTF-8 too
        QTest::newRow("100-byte record") << QCborValue(record);
        QTest::newRow("chinese") << QCborValue(QStringLiteral("典藏档案管理系统"));
        QTest::newRow("outside GBK") << QCborValue(QStringLiteral("𠀀𪚥 and ㊣"));
        QTest::newRow("empty text") << QCborValue(QString());
        QTest::newRow("null") << QCborValue(QCborValue::Null);
        QTest::newRow("large integer") << QCborValue(qint64(9007199254740993LL));
        QTest::newRow("negative") << QCborValue(qint64(-2147483649LL));
        QTest::newRow("float") << QCborValue(0.1);
        QTest::newRow("boolean") << QCborValue(true);
        QTest::newRow("nested") << QCborValue(QCborArray{1, "二", QByteArray("\x00\x01", 2), QCborValue(QCborValue::Null)});
    }
    void valuesCrossUnchanged()
    {
        QFETCH(QCborValue, value);
        ServerThread server;
        RpcConnection client;
        client.connectTo(server.path());
        const QCborValue back = client.call("Same", {value});
        QCOMPARE(back.type(), value.type());
        QCOMPARE(back, value);
        if (value.isByteArray()) {
            QCOMPARE(client.call("EchoBytes", {value}).toByteArray(), value.toByteArray());
            QCOMPARE(value.toByteArray().size(), 100);
        }
        if (value.isString())
            QCOMPARE(client.invoke("echo", {value.toString()}).toString(), value.toString());
    }

    void preEncodedResultsGoOutAsTheyAre()
    {
        ServerThread server;
        RpcConnection client;
        client.connectTo(server.path());
        QCborArray out{"stale"};
        const QCborValue packet = client.call("TableEncoded", {3, 10}, &out);
        QCOMPARE(packet, QCborValue(TestObject::buildTable(3, 10)));
        QCOMPARE(out, QCborArray());
        QCOMPARE(client.invoke("Next"), QVariant(qint64(1))); // the frame ended where it should
    }

    // The raw path answers the result exactly as the server encoded it, and the same value
    // as the ordinary call.
    void rawResultsAreTheServersBytes_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QCborArray>("args");
        QTest::addColumn<QByteArray>("expected");
        QByteArray record;
        for (int i = 0; i < 100; ++i)
            record.append(char(i * 37 + 200));
        TestObject object;
        QTest::newRow("packet written by the server") << "TableEncoded" << QCborArray{3, 10}
                                                      << object.TableEncoded(3, 10).bytes;
        // Bigger than the slices the server hands its socket: they join up whole and in order.
        QTest::newRow("packet of several slices") << "TableEncoded" << QCborArray{60000, 30}
                                                  << object.TableEncoded(60000, 30).bytes;
        // Answers in pieces: more of them than one system call gathers, and pieces of a
        // megabyte that the socket takes a slice at a time.
        QTest::newRow("packet in 5-byte pieces") << "TablePieces" << QCborArray{3, 10, 5}
                                                 << object.TableEncoded(3, 10).bytes;
        QTest::newRow("packet in pieces of a megabyte") << "TablePieces" << QCborArray{60000, 30, 1 << 20}
                                                        << object.TableEncoded(60000, 30).bytes;
        QTest::newRow("packet built as a tree") << "Table" << QCborArray{2, 4}
                                                << QCborValue(TestObject::buildTable(2, 4)).toCbor();
        QTest::newRow("text") << "Echo" << QCborArray{"典藏档案 𠀀"} << QCborValue("典藏档案 𠀀").toCbor();
        QTest::newRow("null") << "Same" << QCborArray{QCborValue(QCborValue::Null)}
                              << QCborValue(QCborValue::Null).toCbor();
        QTest::newRow("no return value") << "Empty" << QCborArray{} << QCborValue(QCborValue::Null).toCbor();
        QTest::newRow("byte string") << "EchoBytes" << QCborArray{record} << QCborValue(record).toCbor();
        QTest::newRow("integer") << "Add" << QCborArray{40, 2} << QCborValue(42).toCbor();
    }
    // An answer far bigger than what may wait unsent goes out whole, however the client's
    // reading and the server's writing interleave: once what waits is below the bound, the
    // server looks for further requests every time the socket drains, many times within one
    // answer (each answer here is tens of megabytes against a bound of 8 MiB).
    void answersBeyondTheUnsentBoundArriveWhole()
    {
        ServerThread server;
        server.setMaxUnsentBytes(8 * 1024 * 1024);
        RpcConnection client;
        client.setCallTimeout(60000);
        client.connectTo(server.path());
        TestObject object;
        const QByteArray expected = object.TableEncoded(150000, 30).bytes;
        QVERIFY(expected.size() > 20 * 1024 * 1024);
        for (int i = 0; i < 8; ++i) {
            const QByteArray raw = client.callRaw("TablePieces", {150000, 30, 1 << 20});
            QCOMPARE(raw.size(), expected.size());
            QVERIFY(raw == expected);
        }
        QCOMPARE(client.invoke("Next"), QVariant(qint64(1)));
    }

    void rawResultsAreTheServersBytes()
    {
        QFETCH(QString, method);
        QFETCH(QCborArray, args);
        QFETCH(QByteArray, expected);
        ServerThread server;
        RpcConnection client;
        client.connectTo(server.path());
        QCborArray out{"stale"};
        const QByteArray raw = client.callRaw(method, args, &out);
        QCOMPARE(raw.toHex(), expected.toHex());
        QCOMPARE(out, QCborArray());
        QCOMPARE(QCborValue::fromCbor(raw), client.call(method, args));
        QCOMPARE(client.invoke("Next"), QVariant(qint64(1))); // the frames after it read right
    }

    void rawPacketDecodesStraightFromTheBytes()
    {
        ServerThread server("folioman.PacketTest", [] { return std::make_unique<PacketObject>(); });
        RpcConnection client;
        client.connectTo(server.path());
        const QByteArray sent = folioman::data::packetToBytes(PacketObject::sample());
        for (int round = 0; round < 2; ++round) { // the reader's buffer handed over, then a fresh one
            QCborArray out;
            const QByteArray raw = client.callRaw("QuerySQL", {}, &out);
            QCOMPARE(raw, sent);
            QCOMPARE(out, QCborArray{"folioman"});
            const folioman::data::DataPacket back = folioman::data::packetFromBytes(raw);
            QCOMPARE(back.rows.size(), 2);
            QCOMPARE(back.rows.at(0).at(1).toString(), QStringLiteral("文书档案 𠀀"));
            QCOMPARE(folioman::data::packetToBytes(back), sent);
        }
    }

    void rawCallsCarryOutValuesAndErrors()
    {
        ServerThread server;
        RpcConnection client;
        client.connectTo(server.path());
        QCborArray out;
        QCOMPARE(client.callRaw("LOGIN", {"admin", "secret"}, &out), QCborValue(1).toCbor());
        QCOMPARE(out.size(), 2);
        QCOMPARE(out.at(0), QCborValue("folioman"));
        QCOMPARE(out.at(1).toByteArray().size(), 100);
        QCOMPARE(client.callRaw("Bump", {9, 3}, &out), QCborValue(9).toCbor());
        QCOMPARE(out, QCborArray{12});

        const struct { const char *call; QCborArray args; QString text; } failures[] = {
            {"Login", {"admin", "wrong"}, "帐号或密码无效!"},
            {"MessageDlg", {}, "Unknown method MessageDlg of TestObject"},
        };
        for (const auto &f : failures) {
            out = {"stale"};
            try {
                client.callRaw(f.call, f.args, &out);
                QFAIL(f.call);
            } catch (const folioman::Error &e) {
                QCOMPARE(e.text(), f.text);
            }
            QCOMPARE(out, QCborArray{"stale"}); // a failed call hands back no out values
            QVERIFY(client.isOpen());
        }
        QCOMPARE(client.invoke("Next"), QVariant(qint64(1)));
    }

    // Replies no server of ours sends: the raw path refuses exactly what the tree refuses, with
    // the same text, and a refused reply ends the connection.
    void rawPathRefusesMalformedReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refused");
        const QByteArray good = replyBody(1, QCborValue("档案").toCbor());
        QTest::newRow("well formed") << good << false;
        QTest::newRow("nesting at the limit") << replyBody(1, QByteArray(kMaxNesting - 1, '\x81') + '\x00') << false;
        QTest::newRow("nesting one too deep") << replyBody(1, QByteArray(kMaxNesting, '\x81') + '\x00') << true;
        QTest::newRow("nesting far too deep") << replyBody(1, QByteArray(200000, '\x81') + '\x00') << true;
        QTest::newRow("nested maps too deep") << replyBody(1, QByteArray(kMaxNesting, '\xa1').replace("\xa1", "\xa1\x00") + '\x00') << true;
        QTest::newRow("tags in the result") << replyBody(1, "\xc1\xd8\x20\x82\xc0\x61x\x01") << false;
        QTest::newRow("array claiming 2^64 items") << replyBody(1, "\x9b\xff\xff\xff\xff\xff\xff\xff\xff") << true;
        QTest::newRow("text claiming 4 GiB") << replyBody(1, "\x7a\xff\xff\xff\xff" "ab") << true;
        QTest::newRow("bytes claiming 4 GiB") << replyBody(1, "\x5a\xff\xff\xff\xff" "ab") << true;
        QTest::newRow("invalid UTF-8") << replyBody(1, "\x82\x63\x61\xff\x62\x01") << true;
        QTest::newRow("invalid UTF-8 in a chunk") << replyBody(1, "\x7f\x61\x61\x61\xc0\xff") << true;
        QTest::newRow("chunked text") << replyBody(1, "\x7f\x61\x61\x62\xe6\xa1\xff") << true;
        QTest::newRow("chunked text, whole characters") << replyBody(1, "\x7f\x61\x61\x63\xe6\xa1\xa3\xff") << false;
        QTest::newRow("chunk of another type") << replyBody(1, "\x5f\xbc\x01") << true;
        QTest::newRow("chunked bytes") << replyBody(1, QByteArrayLiteral("\x5f\x41\x00\x42\xff\xfe\xff")) << false;
        QTest::newRow("indefinite array") << replyBody(1, "\x9f\x01\x9f\xff\xff") << false;
        QTest::newRow("break outside a container") << replyBody(1, "\xff") << true;
        QTest::newRow("reserved simple value") << replyBody(1, "\xf8\x10") << true;
        QTest::newRow("truncated result") << replyBody(1, "\x83\x01\x02").chopped(6) << true;
        QTest::newRow("bytes after the map") << good + "x" << true;
        QTest::newRow("a key without its value") << QByteArray("\xbf\x62id\x01\x66result\xff") << true;
        QTest::newRow("not a map") << QCborValue(QCborArray{1}).toCbor() << true;
        QTest::newRow("empty body") << QByteArray() << true;
        QTest::newRow("result twice: the first counts") << QByteArray("\xa3\x62id\x01\x66result\x61" "a\x66result\x61" "b") << false;
        QTest::newRow("other keys skipped") << QByteArrayLiteral("\xa3\x81\x00\x62id\x62id\x01\x66result\x80") << false;
    }
    void rawPathRefusesMalformedReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, refused);
        const QString tree = treeOutcome(body);
        QCOMPARE(rawOutcome(body), tree);
        QCOMPARE(tree.startsWith("Malformed frame: "), refused);

        CannedServer server(frameOf(body));
        RpcConnection client;
        client.connectTo(server.path());
        try {
            const QByteArray raw = client.callRaw("Anything");
            QVERIFY2(!refused, qPrintable(raw.toHex()));
            QCOMPARE(QCborValue::fromCbor(raw).toDiagnosticNotation(), tree.section(' ', 3));
            QVERIFY(client.isOpen());
        } catch (const folioman::Error &e) {
            QVERIFY2(refused, qPrintable(e.text()));
            QCOMPARE(e.text(), QStringLiteral("无法读取服务器的应答: ") + tree);
            QVERIFY(!client.isOpen());
        }
    }

    // Parts reach the client in order before the reply, each while the call still runs (the
    // script waits after a part until the client has taken it: "w"), and a client that does not
    // ask for parts gets the same answer whole in its one reply.
    void answersInParts_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<QString>("whole");
        QTest::newRow("parts, then the result") << "p2 p3 r1" << QStringList{"p0-1", "p2-4", "r5-5"} << "r0-5";
        QTest::newRow("no parts") << "r2" << QStringList{"r0-1"} << "r0-1";
        QTest::newRow("a result without rows") << "p2 r0" << QStringList{"p0-1", "r"} << "r0-1";
        QTest::newRow("each part seen while the call runs")
            << "p1 w p2 w p1 w r1" << QStringList{"p0-0", "p1-2", "p3-3", "r4-4"} << "r0-4";
        QTest::newRow("discard, then parts again")
            << "p2 p1 d p1 r1" << QStringList{"p0-1", "p2-2", "d", "p3-3", "r4-4"} << "r3-4";
        QTest::newRow("discard right before the result") << "p2 d r1" << QStringList{"p0-1", "d", "r2-2"} << "r2-2";
        QTest::newRow("an error after parts") << "p2 w p2 f" << QStringList{"p0-1", "p2-3", "e:failed after parts"} << "";
        // A part of 12 MB, more than the kernel holds of a connection's output: it reaches the
        // client whole while the call waits, not with the part after it.
        QTest::newRow("big parts") << "p600000 w p1 w p150000 r1"
                                   << QStringList{"p0-599999", "p600000-600000", "p600001-750000", "r750001-750001"}
                                   << "r0-750001";
    }
    void answersInParts()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, seen);
        QFETCH(QString, whole);
        ServerThread server;
        RpcConnection client;
        client.connectTo(server.path());
        TestObject::partReached.tryAcquire(TestObject::partReached.available());
        QStringList events;
        QCborArray out{"stale"};
        try {
            const QByteArray result = client.callParts(
                "PartsScript", {script},
                [&](QByteArray part) {
                    events << rowsWord('p', part);
                    TestObject::partReached.release();
                },
                [&] { events << "d"; }, &out);
            events << rowsWord('r', result);
            QCOMPARE(out, QCborArray());
        } catch (const folioman::Error &e) {
            events << "e:" + e.text();
            QCOMPARE(out, QCborArray{"stale"});
        }
        QCOMPARE(events, seen);
        QVERIFY(client.isOpen());
        if (!whole.isEmpty()) {
            TestObject::partReached.release(10); // nobody takes parts here
            QCOMPARE(rowsWord('r', client.callRaw("PartsScript", {script})), whole);
            QCOMPARE(rowsWord('r', client.call("PartsScript", {script}).toCbor()), whole);
        }
        QCOMPARE(client.invoke("Next"), QVariant(qint64(1)));
    }

    // Only a request with "parts": true may get parts.
    void onlyAnAskingCallGetsParts()
    {
        ServerThread server;
        RpcConnection client;
        client.connectTo(server.path());
        QCOMPARE(client.call("AsksForParts"), QCborValue(false));
        QCOMPARE(client.callRaw("AsksForParts"), QCborValue(false).toCbor());
        const auto none = [](QByteArray) { QFAIL("a part came"); };
        QCOMPARE(client.callParts("AsksForParts", {}, none, [] {}), QCborValue(true).toCbor());
        QCOMPARE(client.call("AsksForParts"), QCborValue(false)); // not left over from before

        QLocalSocket raw;
        raw.connectToServer(server.path());
        QVERIFY(raw.waitForConnected());
        const QCborValue values[] = {1, "true", QCborValue(QCborValue::Null), false, QCborArray{true}, QCborValue(true)};
        QByteArray requests;
        for (qsizetype i = 0; i < qsizetype(std::size(values)); ++i)
            requests += frameOf(requestBody({{QLatin1String("id"), i}, {QLatin1String("call"), "AsksForParts"},
                                             {QLatin1String("parts"), values[i]}}));
        raw.write(requests);
        FrameReader reader;
        QByteArrayView body;
        for (qsizetype i = 0; i < qsizetype(std::size(values)); ++i) {
            while (!reader.next(body)) {
                QVERIFY(raw.waitForReadyRead(5000));
                reader.readFrom(&raw);
            }
            const QCborMap reply = decodeFrameBody(body);
            QCOMPARE(reply.value(QLatin1String("id")).toInteger(), i);
            QCOMPARE(reply.value(QLatin1String("result")).toBool(), values[i].isTrue());
        }
    }

    // The client's limit counts from the request and again from every part that arrives: a
    // long answer in parts does not time out while its parts keep coming.
    void everyPartStartsTheTimeoutAgain()
    {
        ServerThread server;
        RpcConnection client;
        client.connectTo(server.path());
        client.setCallTimeout(1500);
        int parts = 0;
        const auto count = [&](QByteArray) { ++parts; };
        QCOMPARE(rowsWord('r', client.callParts("PartsScript", {"p1 s600 p1 s600 p1 s600 p1 s600 r1"}, count, [] {})),
                 QString("r4-4"));
        QCOMPARE(parts, 4);
        client.setCallTimeout(500);
        try {
            client.callParts("PartsScript", {"p1 s2000 r1"}, count, [] {});
            QFAIL("the call did not time out");
        } catch (const folioman::Error &e) {
            QCOMPARE(e.text(), QString("调用 PartsScript 在 500 毫秒内没有应答"));
        }
        QCOMPARE(parts, 5);
        QVERIFY(!client.isOpen());
    }

    // A client that goes in the middle of an answer in parts: the call's next part fails with
    // the server's text, the call ends, and the server serves the others.
    void clientGoneDuringParts()
    {
        ServerThread server;
        RpcConnection other;
        other.connectTo(server.path());
        QCOMPARE(other.call("LastPartFailure"), QCborValue(QString()));
        RpcConnection client;
        client.connectTo(server.path());
        struct Enough {};
        int parts = 0;
        try {
            client.callParts("PartsScript", {"g"}, [&](QByteArray) {
                if (++parts == 3)
                    throw Enough{};
            }, [] {});
            QFAIL("the handler's exception did not come through");
        } catch (const Enough &) {
        }
        QCOMPARE(parts, 3);
        QVERIFY(!client.isOpen());
        QTRY_COMPARE_WITH_TIMEOUT(server.objectCount(), 1, 10000); // the call ended, its object went
        QCOMPARE(other.call("LastPartFailure"), QCborValue(QString("与客户端的连接已断开")));
        QCOMPARE(other.invoke("Next"), QVariant(qint64(1)));
        RpcConnection fresh;
        fresh.connectTo(server.path());
        QCOMPARE(rowsWord('r', fresh.callParts("PartsScript", {"p1 r1"}, [](QByteArray) {}, [] {})), QString("r1-1"));
    }

    // Part frames get the checks of a reply, and those of their own: a refused frame ends the
    // connection. A part for another call is dropped like its late reply.
    void partFramesAreChecked_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("how"); // parts, raw or tree
        QTest::addColumn<QString>("refusal"); // empty: taken
        const QCborValue packet = QCborValue::fromCbor(TestObject::partPacket(0, 1));
        const QByteArray good = framesOf({partFrame(1, packet), resultFrame(1, packet)});
        QTest::newRow("well formed") << good << "parts" << "";
        QTest::newRow("a part for another call") << framesOf({partFrame(0, packet), resultFrame(1, packet)}) << "raw" << "";
        QTest::newRow("a part for a call without parts, raw") << good << "raw"
                                                             << "a part of an answer that was not asked for in parts";
        QTest::newRow("a part for a call without parts, tree") << good << "tree"
                                                              << "a part of an answer that was not asked for in parts";
        QTest::newRow("a discard for a call without parts")
            << framesOf({{{QLatin1String("id"), 1}, {QLatin1String("discard"), true}}, resultFrame(1, packet)}) << "raw"
            << "a part of an answer that was not asked for in parts";
        QTest::newRow("invalid UTF-8 in a part") << frameOf(QByteArray("\xa2\x62id\x01\x64part\x81\x62\x61\xff")) + good
                                                 << "parts" << "invalid UTF-8 text string";
        QTest::newRow("truncated part") << frameOf(QByteArray("\xa2\x62id\x01\x64part\x82\x01")) << "parts"
                                        << "unexpected end of input data";
        QTest::newRow("discard not true")
            << framesOf({{{QLatin1String("id"), 1}, {QLatin1String("discard"), 1}}, resultFrame(1, packet)}) << "parts"
            << "discard is not true";
        QCborMap partAndResult = partFrame(1, packet);
        partAndResult.insert(QLatin1String("result"), packet);
        QTest::newRow("a part with a result") << framesOf({partAndResult}) << "parts" << "a part or discard frame that holds more";
        QCborMap partAndDiscard = partFrame(1, packet);
        partAndDiscard.insert(QLatin1String("discard"), true);
        QTest::newRow("a part that discards") << framesOf({partAndDiscard, resultFrame(1, packet)}) << "parts"
                                              << "a part or discard frame that holds more";
        QCborMap discardAndError{{QLatin1String("id"), 1}, {QLatin1String("discard"), true}, {QLatin1String("error"), "x"}};
        QTest::newRow("a discard with an error") << framesOf({discardAndError}) << "parts" << "a part or discard frame that holds more";
    }
    void partFramesAreChecked()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, how);
        QFETCH(QString, refusal);
        CannedServer server(reply);
        RpcConnection client;
        client.connectTo(server.path());
        int parts = 0;
        try {
            QByteArray result;
            if (how == "parts")
                result = client.callParts("Anything", {}, [&](QByteArray part) { QCOMPARE(rowsWord('p', part), QString("p0-0")); ++parts; }, [] {});
            else if (how == "raw")
                result = client.callRaw("Anything");
            else
                result = client.call("Anything").toCbor();
            QVERIFY2(refusal.isEmpty(), qPrintable(result.toHex()));
            QCOMPARE(rowsWord('r', result), QString("r0-0"));
            QCOMPARE(parts, how == "parts" ? 1 : 0);
            QVERIFY(client.isOpen());
        } catch (const folioman::Error &e) {
            QVERIFY2(!refusal.isEmpty(), qPrintable(e.text()));
            QVERIFY2(e.text().startsWith(QStringLiteral("无法读取服务器的应答: Malformed frame: ")), qPrintable(e.text()));
            QVERIFY2(e.text().contains(refusal, Qt::CaseInsensitive), qPrintable(e.text()));
            QVERIFY(!client.isOpen());
        }
    }

    // An outside client on Python's cbor2 reads an answer in parts: every frame is plain CBOR.
    void outsideClientReadsAnswersInParts()
    {
        ServerThread server;
        const QString file = folioman::win::statePath(QStringLiteral("parts-requests.jsonl"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(R"({"call": "PartsScript", "args": ["p2 d p1 p1 r1"], "parts": true}
{"call": "PartsScript", "args": ["p2 r1"], "parts": 1}
{"call": "AsksForParts", "parts": "yes"}
{"call": "PartsScript", "args": ["p1 f"], "parts": true}
{"call": "Next"}
)");
        }
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QFINDTESTDATA("../../server/cbor_wire_client.py"), server.path(), file});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.readAllStandardError(), QByteArray());
        QStringList frames;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            QString word = QString::number(o.value("id").toInteger());
            for (const QString &key : o.keys()) {
                if (key == "id")
                    continue;
                word += ' ' + key;
                const QJsonValue v = o.value(key);
                if (v.isObject()) { // a packet
                    for (const QJsonValue row : v.toObject().value("rows").toArray())
                        word += ' ' + QString::number(row.toArray().at(0).toInteger()) + row.toArray().at(1).toString();
                } else if (key != "out") {
                    word += '=' + QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
                }
            }
            frames << word;
        }
        const QStringList expected = {
            "1 part 0档案 0 1档案 1",
            "1 discard=[true]",
            "1 part 2档案 2",
            "1 part 3档案 3",
            "1 out result 4档案 4",
            "2 out result 0档案 0 1档案 1 2档案 2",
            "3 out result=[false]",
            "4 part 0档案 0",
            "4 error=[\"failed after parts\"]",
            "5 out result=[1]",
        };
        QCOMPARE(frames, expected);
        QFile::remove(file);
    }

    void rawPathSkipsLateAnswersAndRefusesOversizedFrames()
    {
        {
            // The late answer of a call given up on comes first, in the same write.
            CannedServer server(frameOf(replyBody(0, "\x61x")) + frameOf(replyBody(1, "\x61y")));
            RpcConnection client;
            client.connectTo(server.path());
            QCOMPARE(client.callRaw("Anything"), QByteArray("\x61y"));
        }
        QByteArray oversized(4, '\0');
        qToBigEndian(quint32(kMaxFrameSize + 1), oversized.data());
        CannedServer server(oversized);
        RpcConnection client;
        client.connectTo(server.path());
        try {
            client.callRaw("Anything");
            QFAIL("an oversized frame was taken");
        } catch (const folioman::Error &e) {
            QVERIFY2(e.text().startsWith("无法读取服务器的应答: Frame of 268435457 bytes refused"),
                     qPrintable(e.text()));
        }
        QVERIFY(!client.isOpen());
    }

    void outParametersAndErrorsOverTheWire()
    {
        ServerThread server;
        RpcConnection client;
        client.connectTo(server.path());
        QCborArray out;
        QCOMPARE(client.call("LOGIN", {"admin", "secret"}, &out).toInteger(), 1);
        QCOMPARE(out.size(), 2);
        QVERIFY(out.at(0).isString());
        QCOMPARE(out.at(0).toString(), QString("folioman"));
        QVERIFY(out.at(1).isByteArray());
        QCOMPARE(out.at(1).toByteArray().size(), 100);

        QVariantList vout;
        QCOMPARE(client.invoke("Bump", {9, 3}, &vout), QVariant(qint64(9)));
        QCOMPARE(vout, QVariantList{qint64(12)});

        const struct { const char *call; QCborArray args; QString text; } failures[] = {
            {"Login", {"admin", "wrong"}, "帐号或密码无效!"},
            {"Fail", {"1062,\"Duplicate entry\""}, "1062,\"Duplicate entry\""},
            {"MessageDlg", {}, "Unknown method MessageDlg of TestObject"},
            {"Add", {1}, "Wrong number of arguments for Add: 1 given, 2 expected"},
        };
        for (const auto &f : failures) {
            try {
                client.call(f.call, f.args);
                QFAIL(f.call);
            } catch (const folioman::Error &e) {
                QCOMPARE(e.text(), f.text);
            }
            QVERIFY(client.isOpen()); // an error of a call leaves the connection as it was
        }
        QCOMPARE(client.invoke("Next"), QVariant(qint64(1)));
    }

    void failedCreationAnswersEveryCall()
    {
        ServerThread server("folioman.NoObject", []() -> std::unique_ptr<QObject> {
            throw folioman::Error("数据库未启动");
        });
        RpcConnection client;
        client.connectTo(server.path());
        for (int i = 0; i < 2; ++i) {
            try {
                client.invoke("Next");
                QFAIL("no error");
            } catch (const folioman::Error &e) {
                QCOMPARE(e.text(), QString("数据库未启动"));
            }
        }
    }

    void callTimeoutClosesTheConnection()
    {
        ServerThread server;
        RpcConnection client;
        client.connectTo(server.path());
        client.setCallTimeout(200);
        // The texts reach the user as they are: in the language of the screens.
        try {
            client.invoke("Sleep", {1500});
            QFAIL("the call did not time out");
        } catch (const folioman::Error &e) {
            QCOMPARE(e.text(), QString("调用 Sleep 在 200 毫秒内没有应答"));
        }
        QVERIFY(!client.isOpen());
        try {
            client.invoke("Next");
            QFAIL("a closed connection took a call");
        } catch (const folioman::Error &e) {
            QVERIFY2(e.text().startsWith("未连接到服务器"), qPrintable(e.text()));
        }
    }

    // A request beyond the server's bound is refused before it is sent; the connection stays.
    void oversizedRequestIsRefusedByTheClient()
    {
        ServerThread server;
        RpcConnection client;
        client.connectTo(server.path());
        try {
            client.invoke("EchoBytes", {QByteArray(folioman::com::kMaxRequestSize, 'x')});
            QFAIL("the request was sent");
        } catch (const folioman::Error &e) {
            QVERIFY2(e.text().startsWith("调用 EchoBytes 的数据过大"), qPrintable(e.text()));
        }
        QVERIFY(client.isOpen());
        const QByteArray fits(1 << 20, 'y');
        QCOMPARE(client.invoke("EchoBytes", {fits}).toByteArray(), fits);
    }

    void listenReplacesOnlyAStaleSocket()
    {
        const QString progId = QStringLiteral("folioman.StaleTest");
        const QString path = serverSocketPath(progId);
        QVERIFY(path.startsWith(folioman::win::runDir() + '/'));
        QCOMPARE(QFile::permissions(folioman::win::runDir()) & 0x0077, QFile::Permissions());
        {
            QFile stale(path); // left by a server that died
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }
        ServerThread server(progId);
        RpcConnection client;
        client.connectTo(path);
        QCOMPARE(client.invoke("Add", {1, 2}), QVariant(qint64(3)));

        RpcServer second(progId, [] { return std::make_unique<TestObject>(); });
        try {
            second.listen();
            QFAIL("a second server took over");
        } catch (const folioman::Error &e) {
            QVERIFY(e.text().contains("already answers"));
        }
        QCOMPARE(client.invoke("Add", {2, 2}), QVariant(qint64(4)));
    }

    void activationThroughTheRegistry()
    {
        const QString progId = TestObject::progId;
        QCOMPARE(QProcess::execute(peerPath(), {"/regserver"}), 0);
        QCOMPARE(classIdOfProgId(progId), QString(TestObject::classId));
        QCOMPARE(localServerOfClassId(TestObject::classId), peerPath());

        RpcConnection client(progId);
        client.setActivationTimeout(10000);
        client.open(); // nobody answers: the registered program is started with -Embedding
        const qint64 pid = client.invoke("ProcessId").toLongLong();
        QVERIFY(pid != QCoreApplication::applicationPid());
        QVERIFY(processAlive(pid));
        QCborArray out;
        QCOMPARE(client.call("Login", {"admin", "secret"}, &out).toInteger(), 1);
        QCOMPARE(out.at(0).toString(), QString("folioman"));

        // A second client reaches the same server process.
        RpcConnection second(progId);
        second.open();
        QCOMPARE(second.invoke("ProcessId").toLongLong(), pid);
        second.close();
        QVERIFY(processAlive(pid));
        client.close(); // the last object: the server ends
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);

        QCOMPARE(QProcess::execute(peerPath(), {"/unregserver"}), 0);
        QVERIFY(classIdOfProgId(progId).isEmpty());
        QVERIFY(localServerOfClassId(TestObject::classId).isEmpty());
        try {
            client.open();
            QFAIL("opened an unregistered class");
        } catch (const folioman::Error &e) {
            QVERIFY2(e.text().contains("未注册"), qPrintable(e.text()));
        }
    }

    void serversStartedTogetherLeaveOne()
    {
        std::vector<std::unique_ptr<QProcess>> servers;
        for (int i = 0; i < 4; ++i) {
            servers.push_back(std::make_unique<QProcess>());
            servers.back()->start(peerPath(), {"-Embedding"});
        }
        for (auto &p : servers)
            QVERIFY(p->waitForStarted());
        // All but one give up because another answers; the one left serves.
        QTRY_VERIFY_WITH_TIMEOUT(std::count_if(servers.begin(), servers.end(), [](const auto &p) {
                                     return p->state() == QProcess::NotRunning;
                                 }) == 3, 10000);
        QProcess *survivor = nullptr;
        for (auto &p : servers) {
            if (p->state() != QProcess::NotRunning)
                survivor = p.get();
            else
                QCOMPARE(p->exitCode(), 2);
        }
        QVERIFY(survivor);
        RpcConnection client;
        client.connectTo(serverSocketPath(TestObject::progId));
        QCOMPARE(client.invoke("ProcessId").toLongLong(), survivor->processId());
        client.close();
        QVERIFY(survivor->waitForFinished(10000)); // its last object was released
        QCOMPARE(survivor->exitCode(), 0);
    }

    void serverCommandsSplit_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("plain") << "/opt/folioman/vaultkeeper" << QStringList{"/opt/folioman/vaultkeeper"};
        QTest::newRow("quoted with argument") << "\"/opt/my apps/vaultkeeper\" /auto"
                                              << QStringList{"/opt/my apps/vaultkeeper", "/auto"};
        QTest::newRow("unquoted with argument") << "/opt/vk -x" << QStringList{"/opt/vk", "-x"};
    }
    void serverCommandsSplit()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, parts);
        QCOMPARE(splitServerCommand(command), parts);
    }

    // Random and mutated frames: the decoder answers a map or refuses with an error, never
    // more; the server refuses them and goes on serving.
    void fuzzFrameDecoder()
    {
        QRandomGenerator random(20261227);
        QCborMap sample;
        sample.insert(QLatin1String("id"), 3);
        sample.insert(QLatin1String("call"), "UpdateDelta");
        sample.insert(QLatin1String("args"),
                      QCborArray{"folioman", "dbugridinterface", TestObject::buildTable(4, 5), "row_id"});
        const QByteArray valid = encodeFrame(sample);
        int decoded = 0, refused = 0;
        for (int round = 0; round < 3000; ++round) {
            const QByteArray bytes = mutated(valid, round % 4, random);
            FrameReader reader;
            try {
                appendInPieces(reader, bytes, random);
                QByteArrayView body;
                while (reader.next(body)) {
                    decodeFrameBody(body);
                    ++decoded;
                }
            } catch (const folioman::Error &) {
                ++refused;
            }
        }
        QVERIFY(refused > 500);
        QVERIFY(decoded > 0);
        { // the unmutated frame still comes back whole
            FrameReader reader;
            reader.append(valid + valid);
            QByteArrayView body;
            QVERIFY(reader.next(body));
            QCOMPARE(decodeFrameBody(body), sample);
            QVERIFY(reader.next(body));
            QVERIFY(!reader.next(body));
        }

        { // replies: both ways of reading them take and refuse the same frames, and the frame
          // reader hands over the same bodies it shows
            QCborMap reply;
            reply.insert(QLatin1String("id"), 3);
            reply.insert(QLatin1String("result"), TestObject::buildTable(4, 5));
            reply.insert(QLatin1String("out"), QCborArray{"folioman", QByteArray("\x00\x01", 2)});
            const QByteArray validReply = encodeFrame(reply);
            int agreed = 0, rawRefused = 0;
            for (int round = 0; round < 3000; ++round) {
                const QByteArray bytes = mutated(validReply, round % 4, random);
                FrameReader shown, handed;
                QStringList tree, raw;
                try {
                    appendInPieces(shown, bytes, random);
                    handed.append(bytes);
                    QByteArrayView body;
                    QByteArray taken;
                    while (shown.next(body)) {
                        QVERIFY(handed.take(taken));
                        QCOMPARE(taken, body.toByteArray());
                        tree << treeOutcome(body);
                        raw << rawOutcome(taken);
                    }
                    QVERIFY(!handed.take(taken));
                } catch (const folioman::Error &e) {
                    QVERIFY(e.text().startsWith("Frame of")); // an oversized length prefix
                }
                QCOMPARE(raw, tree);
                agreed += tree.size();
                rawRefused += int(raw.filter(QStringLiteral("Malformed frame")).size());
            }
            QVERIFY(agreed > 1000);
            QVERIFY(rawRefused > 500);
        }

        ServerThread server;
        RpcConnection client;
        client.connectTo(server.path());
        for (int round = 0; round < 50; ++round) {
            QByteArray bytes = valid;
            for (int n = 0; n < 3; ++n)
                bytes[4 + int(random.bounded(int(bytes.size()) - 4))] = char(random.bounded(256));
            QLocalSocket raw;
            raw.connectToServer(server.path());
            QVERIFY(raw.waitForConnected());
            raw.write(bytes);
            raw.waitForBytesWritten();
            raw.waitForReadyRead(100);
            raw.abort();
        }
        QCOMPARE(client.invoke("Next"), QVariant(qint64(1)));
        QTRY_COMPARE(server.objectCount(), 1);
    }
};

FOLIOMAN_TEST_MAIN(TestRpc)
#include "tst_rpc.moc"
