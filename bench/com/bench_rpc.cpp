// bench_rpc [calls] [rows] [--no-tz-pin]: figures of the local RPC on this machine.
// --no-tz-pin leaves TZ unset, to show what reading the time zone per value costs.
#include "RpcConnection.h"
#include "RpcServer.h"
#include "PacketCodec.h"
#include "TestObject.h"
#include "TimeZone.h"

#include <QCborArray>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <vector>

using namespace folioman::com;
using Clock = std::chrono::steady_clock;

namespace {

// A result set of the shape the data module hands out, as the data layer holds it.
folioman::data::DataPacket sampleResult(int rows)
{
    using folioman::data::FieldType;
    const FieldType types[] = {FieldType::Integer, FieldType::String, FieldType::Float,
                               FieldType::DateTime, FieldType::Boolean};
    folioman::data::DataPacket p;
    for (int c = 0; c < 10; ++c) {
        folioman::data::FieldDef f;
        f.name = QStringLiteral("field%1").arg(c);
        f.type = types[c % 5];
        f.size = f.type == FieldType::String ? 40 : 0;
        p.fields.append(f);
    }
    const QDateTime base(QDate(2026, 12, 27), QTime(10, 0));
    p.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        folioman::data::Row row;
        for (int c = 0; c < 10; ++c) {
            switch (c % 5) {
            case 0: row.append(r * 10 + c); break;
            case 1: row.append(QStringLiteral("档案记录 %1").arg(r)); break;
            case 2: row.append(r * 0.5 + c); break;
            case 3: row.append(base.addSecs(r)); break;
            default: row.append(r % 2 == 0); break;
            }
        }
        p.rows.append(row);
    }
    return p;
}

} // namespace

// The server's side of the packet figures: the data layer's packet of a result it holds,
// answered as a server does (written straight as CBOR) and, for comparison, as a tree.
class PacketServer : public QObject
{
    Q_OBJECT
public:
    explicit PacketServer(const folioman::data::DataPacket *result) : m_result(result) {}
    Q_INVOKABLE folioman::com::EncodedCbor QuerySQL() { return {folioman::data::packetToBytes(*m_result)}; }
    Q_INVOKABLE QCborValue QuerySQLTree() { return folioman::data::encodePacket(*m_result); }

private:
    const folioman::data::DataPacket *m_result;
};

namespace {

double microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

} // namespace

int main(int argc, char *argv[])
{
    bool pin = true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--no-tz-pin") == 0) {
            pin = false;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    if (pin)
        folioman::win::pinLocalTimeZone(); // as the programs do
    std::printf("TZ %s\n", qEnvironmentVariableIsSet("TZ") ? qPrintable(qEnvironmentVariable("TZ")) : "unset");
    QTemporaryDir home;
    qputenv("FOLIOMAN_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
    constexpr int columns = 10;
    constexpr int kRounds = 9; // the machine is shared: medians of several rounds

    // The server on its own thread with its own event loop, as in the server program.
    QThread serverThread;
    QObject context;
    context.moveToThread(&serverThread);
    serverThread.start();
    RpcServer *server = nullptr;
    QMetaObject::invokeMethod(&context, [&] {
        server = new RpcServer("folioman.Bench", [] { return std::make_unique<TestObject>(); });
        server->listen();
    }, Qt::BlockingQueuedConnection);

    RpcConnection client;
    client.connectTo(server->socketPath());

    for (int i = 0; i < 1000; ++i) // warm up
        client.call("Empty");
    std::vector<double> trips;
    trips.reserve(size_t(calls));
    for (int i = 0; i < calls; ++i) {
        const auto t0 = Clock::now();
        client.call("Empty");
        trips.push_back(microseconds(Clock::now() - t0));
    }
    std::printf("empty call round trip over %d calls: median %.1f us, p90 %.1f us, p99 %.1f us\n",
                calls, median(trips), percentile(trips, 0.9), percentile(trips, 0.99));

    std::vector<double> local, remote;
    qsizetype bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto t0 = Clock::now();
        const QCborMap built = TestObject::buildTable(rows, columns);
        local.push_back(microseconds(Clock::now() - t0) / 1000.0);
        if (round == 0)
            bytes = built.toCborValue().toCbor().size();

        t0 = Clock::now();
        const QCborValue moved = client.call("Table", {rows, columns});
        remote.push_back(microseconds(Clock::now() - t0) / 1000.0);
        if (moved.toMap().value(QLatin1String("rows")).toArray().size() != rows) {
            std::fprintf(stderr, "the packet did not arrive whole\n");
            return 1;
        }
    }
    // Where the difference goes: encoding on the server, decoding on the client.
    std::vector<double> encode, decode;
    const QCborMap sample = TestObject::buildTable(rows, columns);
    for (int round = 0; round < kRounds; ++round) {
        auto t0 = Clock::now();
        const QByteArray cbor = sample.toCborValue().toCbor();
        encode.push_back(microseconds(Clock::now() - t0) / 1000.0);
        t0 = Clock::now();
        const QCborValue back = QCborValue::fromCbor(cbor);
        decode.push_back(microseconds(Clock::now() - t0) / 1000.0);
    }
    std::printf("in process: encode %.1f ms, decode %.1f ms\n", median(encode), median(decode));

    // The server writing the packet straight as CBOR (no tree to encode).
    std::vector<double> streamed;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        const QCborValue moved = client.call("TableEncoded", {rows, columns});
        streamed.push_back(microseconds(Clock::now() - t0) / 1000.0);
        if (moved.toMap().value(QLatin1String("rows")).toArray().size() != rows) {
            std::fprintf(stderr, "the streamed packet did not arrive whole\n");
            return 1;
        }
    }

    const double l = median(local), r = median(remote), st = median(streamed);
    std::printf("%d rows x %d columns (%.1f MB of CBOR), median of %d: built in process %.1f ms, "
                "through the RPC %.1f ms (ratio %.2f), streamed by the server %.1f ms (ratio %.2f)\n",
                rows, columns, double(bytes) / 1e6, kRounds, l, r, r / l, st, st / l);

    // The data layer's packet, the way a query answers: the server writes the packet it holds
    // straight as CBOR, the client decodes the answer into its own DataPacket. Against it, the
    // in-process path: building that same DataPacket in process. The goal ratio is
    // (call + decodePacket) / build.
    auto t0 = Clock::now();
    const folioman::data::DataPacket result = sampleResult(rows);
    std::vector<double> built{microseconds(Clock::now() - t0) / 1000.0};
    RpcServer *packetServer = nullptr;
    QMetaObject::invokeMethod(&context, [&] {
        packetServer = new RpcServer("folioman.BenchPacket", [&result] { return std::make_unique<PacketServer>(&result); });
        packetServer->listen();
    }, Qt::BlockingQueuedConnection);
    RpcConnection packetClient;
    packetClient.connectTo(packetServer->socketPath());
    const QByteArray expected = folioman::data::packetToBytes(result);
    std::vector<double> written, read, called, decoded, treeCalled, treeDecoded, rawCalled, rawDecoded;
    // Each way runs on its own and frees its packet before the next one starts, so that none
    // of them works in the heap another one left behind.
    bool whole = true;
    const auto check = [&](const folioman::data::DataPacket &p) {
        whole = whole && folioman::data::packetToBytes(p) == expected;
    };
    for (int round = 0; round < kRounds; ++round) {
        const bool first = round == 0;
        {
            t0 = Clock::now();
            const folioman::data::DataPacket local = sampleResult(rows);
            built.push_back(microseconds(Clock::now() - t0) / 1000.0);
            if (first)
                check(local);
        }
        {
            t0 = Clock::now();
            const QByteArray bytes = folioman::data::packetToBytes(result);
            written.push_back(microseconds(Clock::now() - t0) / 1000.0);
            t0 = Clock::now();
            const folioman::data::DataPacket fromBytes = folioman::data::packetFromBytes(bytes);
            read.push_back(microseconds(Clock::now() - t0) / 1000.0);
            if (first) {
                whole = whole && bytes == expected;
                check(fromBytes);
            }
        }
        {
            t0 = Clock::now();
            const QCborValue answer = packetClient.call("QuerySQL");
            called.push_back(microseconds(Clock::now() - t0) / 1000.0);
            t0 = Clock::now();
            const folioman::data::DataPacket back = folioman::data::decodePacket(answer);
            decoded.push_back(microseconds(Clock::now() - t0) / 1000.0);
            if (first)
                check(back);
        }
        {
            t0 = Clock::now();
            const QCborValue treeAnswer = packetClient.call("QuerySQLTree");
            treeCalled.push_back(microseconds(Clock::now() - t0) / 1000.0);
            t0 = Clock::now();
            const folioman::data::DataPacket treeBack = folioman::data::decodePacket(treeAnswer);
            treeDecoded.push_back(microseconds(Clock::now() - t0) / 1000.0);
            if (first)
                check(treeBack);
        }
        {
            // The client takes the answer's bytes as they came and decodes the packet from them.
            t0 = Clock::now();
            const QByteArray rawAnswer = packetClient.callRaw("QuerySQL");
            rawCalled.push_back(microseconds(Clock::now() - t0) / 1000.0);
            t0 = Clock::now();
            const folioman::data::DataPacket rawBack = folioman::data::packetFromBytes(rawAnswer);
            rawDecoded.push_back(microseconds(Clock::now() - t0) / 1000.0);
            if (first) {
                whole = whole && rawAnswer == expected;
                check(rawBack);
            }
        }
    }
    if (!whole) {
        std::fprintf(stderr, "the data packet did not arrive whole\n");
        return 1;
    }
    const double b = median(built), c = median(called), d = median(decoded);
    const double tc = median(treeCalled), td = median(treeDecoded);
    std::printf("data packet, %d rows x 10 columns (%.1f MB), median of %d: built in process %.1f ms; "
                "packetToBytes %.1f ms, packetFromBytes %.1f ms (no wire, no frame)\n",
                rows, double(expected.size()) / 1e6, kRounds, b, median(written), median(read));
    std::printf("  server streams EncodedCbor, client decodePacket: call %.1f ms + decode %.1f ms = %.1f ms "
                "(ratio to the build %.2f)\n", c, d, c + d, (c + d) / b);
    std::printf("  server answers the encodePacket tree, client decodePacket: call %.1f ms + decode %.1f ms = "
                "%.1f ms (ratio %.2f)\n", tc, td, tc + td, (tc + td) / b);
    const double rc = median(rawCalled), rd = median(rawDecoded);
    std::printf("  server streams EncodedCbor, client callRaw + packetFromBytes: call %.1f ms + decode %.1f ms = "
                "%.1f ms (ratio %.2f; goal at most 1.5)\n", rc, rd, rc + rd, (rc + rd) / b);
    packetClient.close();

    client.close();
    QMetaObject::invokeMethod(&context, [&] { delete server; delete packetServer; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}

#include "bench_rpc.moc"
