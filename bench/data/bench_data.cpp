// Load, encode and decode of a 100,000-row, 10-column packet.
// --no-tz-pin leaves TZ unset, to show what reading the time zone per value costs.
// --memory N (instead of the benchmarks) prints what a client holds for an answer of N rows of
// those 10 columns, decoded into the dataset as the data module does, against the bytes of its
// values: text as UTF-8 bytes, numbers, dates and date-times 8 bytes each, booleans 1, Null 0.
// --memory-packet N: the same through a decoded packet, as before the flat rows.
// --memory-pieces N: the same arriving in pieces of 20,000 rows, each appended to the rows so far.
#include <map>
#include "ClientDataSet.h"
#include "FlatRows.h"
#include "PacketCodec.h"
#include "ProcStatus.h"
#include "TimeZone.h"

#include <benchmark/benchmark.h>

#include <QCborValue>
#include <QFile>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace folioman::data;

namespace {

DataPacket makePacket(int rowCount)
{
    {
        DataPacket p;
        const FieldType types[10] = {FieldType::Integer, FieldType::String, FieldType::String, FieldType::String,
                                     FieldType::Integer, FieldType::Float,  FieldType::Date,   FieldType::DateTime,
                                     FieldType::Boolean, FieldType::Memo};
        for (int c = 0; c < 10; ++c) {
            FieldDef f;
            f.name = QStringLiteral("f%1").arg(c);
            f.type = types[c];
            p.fields.append(f);
        }
        p.rows.reserve(rowCount);
        for (int r = 0; r < rowCount; ++r)
            p.rows.append(Row{r, QString::fromUtf8("文书档案%1").arg(r), QStringLiteral("WS-2024-%1").arg(r),
                              QString::fromUtf8("办公室"), r % 97, r * 0.25, QDate(2024, 1, 1).addDays(r % 366),
                              QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(r), r % 2 == 0,
                              QString::fromUtf8("备注内容 %1").arg(r)});
        return p;
    }
}

const DataPacket &packet()
{
    static const DataPacket p = makePacket(100000);
    return p;
}

// Sorting by one field of each kind; the argument is the number of rows, the index the
// field's name. The keys are spread so that the sort has real work to do.
void sortBy(benchmark::State &state, const char *index)
{
    static std::map<int, DataPacket> packets;
    const int rows = int(state.range(0));
    auto it = packets.find(rows);
    if (it == packets.end()) {
        DataPacket p = makePacket(rows);
        // Shuffle deterministically so that neither order is already sorted.
        for (int r = 0; r < rows; ++r)
            std::swap(p.rows[r], p.rows[int((r * 2654435761u) % unsigned(rows))]);
        it = packets.emplace(rows, std::move(p)).first;
    }
    TClientDataSet ds;
    ds.setData(it->second);
    for (auto _ : state) {
        ds.setIndexFieldNames(QString::fromLatin1(index));
        state.PauseTiming();
        ds.setIndexFieldNames(QString());
        state.ResumeTiming();
    }
}

void BM_SortText(benchmark::State &state) { sortBy(state, "f1"); }
void BM_SortInteger(benchmark::State &state) { sortBy(state, "f0"); }
void BM_SortDateTimeDesc(benchmark::State &state) { sortBy(state, "f7 DESC"); }
void BM_SortTwoFields(benchmark::State &state) { sortBy(state, "f4;f5 DESC"); }

void BM_Encode(benchmark::State &state)
{
    const DataPacket &p = packet();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = packetToBytes(p);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(size);
}

// The tree encoder, for comparison with the stream encoder packetToBytes uses.
void BM_EncodeTree(benchmark::State &state)
{
    const DataPacket &p = packet();
    for (auto _ : state) {
        const QByteArray bytes = encodePacket(p).toCbor();
        benchmark::DoNotOptimize(bytes.constData());
    }
}

void BM_Decode(benchmark::State &state)
{
    const QByteArray bytes = packetToBytes(packet());
    for (auto _ : state) {
        DataPacket p = packetFromBytes(bytes);
        benchmark::DoNotOptimize(p.rows.size());
    }
}

// Parsing into a QCborValue tree first, as a packet inside a larger message is decoded.
void BM_DecodeTree(benchmark::State &state)
{
    const QByteArray bytes = packetToBytes(packet());
    for (auto _ : state) {
        DataPacket p = decodePacket(QCborValue::fromCbor(bytes));
        benchmark::DoNotOptimize(p.rows.size());
    }
}

void BM_Load(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        DataPacket copy = packet();
        copy.rows.detach();
        TClientDataSet ds;
        state.ResumeTiming();
        ds.setData(std::move(copy));
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

void BM_DecodeAndLoad(benchmark::State &state)
{
    const QByteArray bytes = packetToBytes(packet());
    for (auto _ : state) {
        TClientDataSet ds;
        ds.setData(packetFromBytes(bytes));
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

// What the data module does with an answer: decoded straight into the dataset's flat rows.
void BM_DecodeFlatAndLoad(benchmark::State &state)
{
    const QByteArray bytes = packetToBytes(packet());
    for (auto _ : state) {
        TClientDataSet ds;
        QList<FieldDef> fields;
        FlatRows rows;
        packetBytesToFlat(bytes, fields, rows);
        ds.setData(std::move(fields), std::move(rows));
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

// The decoding alone, without the dataset taking the rows.
void BM_DecodeFlat(benchmark::State &state)
{
    const QByteArray bytes = packetToBytes(packet());
    for (auto _ : state) {
        QList<FieldDef> fields;
        FlatRows rows;
        packetBytesToFlat(bytes, fields, rows);
        benchmark::DoNotOptimize(rows.size());
    }
}

// The packet's rows as pieces of `rows` rows each, as an answer in parts arrives.
QList<QByteArray> piecesOf(const DataPacket &p, int rows)
{
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < p.rows.size(); at += rows)
        pieces.append(packetToBytes(DataPacket{p.fields, p.rows.mid(at, rows)}));
    return pieces;
}

void loadPieces(const QList<QByteArray> &pieces, TClientDataSet &ds)
{
    QList<FieldDef> fields;
    FlatRows rows;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        packetBytesToFlat(pieces.at(i), fields, rows, i == 0 ? FlatLoad::Replace : FlatLoad::Append);
    ds.setData(std::move(fields), std::move(rows));
}

// The same rows arriving in pieces of 10,000 rows, each appended to the rows so far.
void BM_DecodeFlatPiecesAndLoad(benchmark::State &state)
{
    const QList<QByteArray> pieces = piecesOf(packet(), 10000);
    for (auto _ : state) {
        TClientDataSet ds;
        loadPieces(pieces, ds);
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

void BM_SortByString(benchmark::State &state)
{
    TClientDataSet ds;
    ds.setData(packet());
    for (auto _ : state) {
        ds.setIndexFieldNames(QStringLiteral("f2 DESC"));
        ds.setIndexFieldNames(QString());
    }
}

std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

double valueBytes(const DataPacket &p)
{
    double n = 0;
    for (const Row &row : p.rows)
        for (qsizetype i = 0; i < row.size(); ++i) {
            const QVariant &v = row.at(i);
            if (!v.isValid())
                continue;
            switch (p.fields.at(i).type) {
            case FieldType::String:
            case FieldType::Memo: n += double(v.toString().toUtf8().size()); break;
            case FieldType::Blob: n += double(v.toByteArray().size()); break;
            case FieldType::Boolean: n += 1; break;
            default: n += 8; break;
            }
        }
    return n;
}

enum class MemoryWay { Flat, Pieces, Packet };

// Each way in its own run, so that the process's peak is that way's.
int memoryFigures(int rows, MemoryWay way)
{
    const bool throughPacket = way == MemoryWay::Packet;
    double values = 0;
    QByteArray wire;
    QList<QByteArray> pieces;
    {
        const DataPacket p = makePacket(rows);
        values = valueBytes(p);
        if (way == MemoryWay::Pieces)
            pieces = piecesOf(p, 20000);
        else
            wire = packetToBytes(p);
    }
    qsizetype wireBytes = wire.size();
    for (const QByteArray &piece : pieces)
        wireBytes += piece.size();
    malloc_trim(0);
    {
        // Building the packet above set the process's high-water mark: start it again here.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            std::printf("(the peak could not be reset: it includes building the packet)\n");
    }
    const double rssStart = folioman::bench::statusMiB("VmRSS");
    const std::size_t heapStart = heapInUse();
    TClientDataSet ds;
    if (throughPacket) {
        DataPacket decoded = packetFromBytes(wire);
        const std::size_t packetHeap = heapInUse() - heapStart;
        ds.setData(std::move(decoded));
        std::printf("decoded packet on the heap      %8.1f MiB  %.2f x the values\n", packetHeap / 1048576.0,
                    packetHeap / values);
    } else if (way == MemoryWay::Pieces) {
        loadPieces(pieces, ds);
    } else {
        QList<FieldDef> fields;
        FlatRows flat;
        packetBytesToFlat(wire, fields, flat);
        ds.setData(std::move(fields), std::move(flat));
    }
    const std::size_t heldHeap = heapInUse() - heapStart;
    malloc_trim(0);
    std::printf("%s\n", throughPacket ? "through a decoded packet (packetFromBytes, setData)"
                       : way == MemoryWay::Pieces
                           ? "decoded into the dataset's rows in pieces of 20,000 rows (packetBytesToFlat, Append)"
                           : "decoded straight into the dataset's rows (packetBytesToFlat)");
    std::printf("rows %d, bytes of values       %8.1f MiB (wire form %.1f MiB, held outside the figures)\n", rows,
                values / 1048576.0, wireBytes / 1048576.0);
    std::printf("dataset holding them, heap      %8.1f MiB  %.2f x the values\n", heldHeap / 1048576.0, heldHeap / values);
    const double peak = folioman::bench::statusMiB("VmHWM"), settled = folioman::bench::statusMiB("VmRSS");
    std::printf("process RSS: before decoding %.1f MiB, peak %.1f MiB, settled %.1f MiB\n", rssStart, peak, settled);
    std::printf("above the start: peak %.1f MiB (%.2f x the values), settled %.1f MiB (%.2f x)\n", peak - rssStart,
                (peak - rssStart) * 1048576.0 / values, settled - rssStart, (settled - rssStart) * 1048576.0 / values);
    return ds.recordCount() == rows ? 0 : 1;
}

} // namespace

BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFlatAndLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFlatPiecesAndLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortText)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortInteger)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortDateTimeDesc)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTwoFields)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
int main(int argc, char **argv)
{
    const auto end = std::remove_if(argv + 1, argv + argc, [](const char *a) { return std::strcmp(a, "--no-tz-pin") == 0; });
    const bool pin = end == argv + argc;
    argc = int(end - argv);
    if (pin)
        folioman::win::pinLocalTimeZone(); // as the programs do
    if (argc == 3 && std::strncmp(argv[1], "--memory", 8) == 0) {
        const MemoryWay way = std::strcmp(argv[1], "--memory-packet") == 0 ? MemoryWay::Packet
                              : std::strcmp(argv[1], "--memory-pieces") == 0 ? MemoryWay::Pieces
                                                                            : MemoryWay::Flat;
        return memoryFigures(std::atoi(argv[2]), way);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("TZ", qEnvironmentVariableIsSet("TZ") ? qEnvironmentVariable("TZ").toStdString() : "unset");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
