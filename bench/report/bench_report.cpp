// Report engine figures. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_report
//   QT_QPA_PLATFORM=offscreen build/bin/bench_report --benchmark_filter='ToPdf/100000'
// (run a size alone to read its peak memory: the peak_MiB counter is the process's high-water
// mark, which only grows.)
//
// Record list to PDF through the engine (prepare + draw) against plain QPainter drawing of
// the same texts and cell frames into a PDF.
#include "RecordListFixture.h"

#include "ClientDataSet.h"
#include "ReportEngine.h"
#include "ReportExport.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace folioman;

namespace {

double peakMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

data::TClientDataSet &dataSet(int rows)
{
    static QHash<int, data::TClientDataSet *> sets;
    if (!sets.contains(rows)) {
        auto *ds = new data::TClientDataSet;
        test::fillArchiveDataSet(*ds, rows);
        sets.insert(rows, ds);
    }
    return *sets[rows];
}

QString outFile()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("bench.pdf"));
}

void BM_EngineToPdf(benchmark::State &state)
{
    data::TClientDataSet &ds = dataSet(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        report::ReportEngine engine;
        engine.setReport(test::recordListTemplate());
        engine.setDataSet(&ds);
        engine.prepare();
        report::exportPdf(engine.pages(), outFile());
        pages = engine.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["peak_MiB"] = peakMiB();
    state.counters["pdf_KiB"] = QFile(outFile()).size() / 1024.0;
}
BENCHMARK(BM_EngineToPdf)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineToPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EnginePrepareOnly(benchmark::State &state)
{
    data::TClientDataSet &ds = dataSet(int(state.range(0)));
    for (auto _ : state) {
        report::ReportEngine engine;
        engine.setReport(test::recordListTemplate());
        engine.setDataSet(&ds);
        engine.prepare();
        benchmark::DoNotOptimize(engine.pageCount());
    }
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_EnginePrepareOnly)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnginePrepareOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same list drawn straight with QPainter: the header and column captions on each page,
// the three cells of a record with their frames, the page footer; a long title wraps in its
// cell as the engine's does (drawText measures it), rows grow to fit.
void BM_PlainPainterToPdf(benchmark::State &state)
{
    data::TClientDataSet &ds = dataSet(int(state.range(0)));
    const int rows = ds.recordCount();
    for (auto _ : state) {
        QPdfWriter writer(outFile());
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        const double mm = writer.resolution() / 25.4;
        QFont font(QStringLiteral("AR PL UMing CN"));
        font.setPixelSize(int(9 / 72.0 * writer.resolution()));
        QFont big = font;
        big.setPixelSize(int(16 / 72.0 * writer.resolution()));
        const double left = 10 * mm, top = 10 * mm, width = 190 * mm, bottom = 287 * mm - 8.3 * mm;
        const double rowH = 26 * 5 / 18.0 * mm, noW = 110 * 5 / 18.0 * mm, yearW = 90 * 5 / 18.0 * mm;
        int page = 1;
        double y = 0;
        auto header = [&] {
            p.setFont(big);
            p.drawText(QRectF(left, top, width, 11 * mm), Qt::AlignHCenter, QStringLiteral("某某市档案馆 案卷目录"));
            p.setFont(font);
            y = top + 25 * mm;
        };
        auto footer = [&] {
            p.drawText(QRectF(left, bottom + 1 * mm, width, 7 * mm), Qt::AlignHCenter,
                       QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(0));
        };
        header();
        for (int r = 0; r < rows; ++r) {
            const QString title = ds.valueAt(r, 2).toString();
            const QRectF titleBox(left + noW, y, width - noW - yearW, rowH);
            const QRectF need = p.boundingRect(titleBox, Qt::TextWordWrap, title);
            const double h = qMax(rowH, need.height());
            if (y + h > bottom) {
                footer();
                writer.newPage();
                ++page;
                header();
            }
            p.drawRect(QRectF(left, y, noW, rowH));
            p.drawText(QRectF(left, y, noW, rowH), 0, ds.valueAt(r, 1).toString());
            p.drawRect(QRectF(left + noW, y, width - noW - yearW, h));
            p.drawText(QRectF(left + noW, y, width - noW - yearW, h), Qt::TextWordWrap, title);
            p.drawRect(QRectF(left + width - yearW, y, yearW, rowH));
            p.drawText(QRectF(left + width - yearW, y, yearW, rowH), Qt::AlignHCenter, ds.valueAt(r, 3).toString());
            y += h;
        }
        footer();
        p.end();
        state.counters["pages"] = page;
    }
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_PlainPainterToPdf)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPainterToPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv); // charts and fonts want the application object
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
