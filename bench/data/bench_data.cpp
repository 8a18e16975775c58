// Load, encode and decode of a 100,000-row, 10-column packet.
// --no-tz-pin leaves TZ unset, to show what reading the time zone per value costs.
#include <map>
#include "ClientDataSet.h"
#include "PacketCodec.h"
#include "TimeZone.h"

#include <benchmark/benchmark.h>

#include <QCborValue>

#include <algorithm>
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

void BM_SortByString(benchmark::State &state)
{
    TClientDataSet ds;
    ds.setData(packet());
    for (auto _ : state) {
        ds.setIndexFieldNames(QStringLiteral("f2 DESC"));
        ds.setIndexFieldNames(QString());
    }
}

} // namespace

BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndLoad)->Unit(benchmark::kMillisecond);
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("TZ", qEnvironmentVariableIsSet("TZ") ? qEnvironmentVariable("TZ").toStdString() : "unset");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
