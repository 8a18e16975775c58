// The grid over a large client dataset: first paint, scrolling and sorting by title click.
// Figures: wall-clock times, the number of cells the grid asked for (they scale with the rows
// on screen, not with the rows in the dataset) and the growth of the process memory when the
// grid is bound (the dataset's own rows are created before).
#include "ClientDataSet.h"
#include "DBGridEh.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include <cstdio>

#include <malloc.h>

using namespace folioman::data;

using folioman::data::DataPacket;
using folioman::data::FieldDef;
using folioman::data::FieldType;

namespace {

long heapKiB()
{
    const struct mallinfo2 m = mallinfo2();
    return long((m.uordblks + m.hblkhd) / 1024);
}

long rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

FieldDef def(const char *name, FieldType type, int size = 0)
{
    FieldDef d;
    d.name = QString::fromLatin1(name);
    d.type = type;
    d.size = size;
    return d;
}

DataPacket makePacket(int rows)
{
    DataPacket p;
    p.fields = {def("row_id", FieldType::Integer), def("archno", FieldType::String, 30),
                def("title", FieldType::String, 100), def("pages", FieldType::Integer),
                def("filed", FieldType::Date)};
    p.rows.reserve(rows);
    quint32 seed = 12345;
    for (int i = 0; i < rows; ++i) {
        seed = seed * 1103515245u + 12345u;
        p.rows.append({i + 1, QStringLiteral("A-%1").arg(seed % 1000000, 6, 10, QLatin1Char('0')),
                       QStringLiteral("第%1号档案 关于文书归档").arg(seed % 99991),
                       int(seed % 500), QDate(2000, 1, 1).addDays(int(seed % 9000))});
    }
    return p;
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    TClientDataSet ds;
    ds.setData(makePacket(rows));
    const long before = rssKiB();
    const long heapBefore = heapKiB();

    TDBGridEh grid;
    grid.resize(1000, 700);
    long cellsAsked = 0;
    grid.setCellParamsHandler([&cellsAsked](int, const TColumnEh &, TCellParams &) { ++cellsAsked; });
    QElapsedTimer t;
    t.start();
    grid.setDataSet(&ds);
    grid.BeginUpdate();
    for (const char *f : {"row_id", "archno", "title", "pages", "filed"})
        grid.AddColumn(QString::fromLatin1(f), QString::fromLatin1(f))->setTitleButton(true);
    grid.EndUpdate();
    const double bindMs = ms(t);
    t.restart();
    grid.show();
    QImage frame = grid.grab().toImage();
    const double firstPaintMs = ms(t);
    const long firstPaintCells = cellsAsked;
    const long after = rssKiB();
    const long heapAfter = heapKiB();

    const int visibleRows = grid.rowAt(grid.viewport()->height() - 1) - grid.rowAt(0) + 1;

    // FOLIOMAN_SHOTS=folder keeps frames of the grid (top, middle, end, frozen column) to
    // compare its look, scroll bar included, between builds.
    const QString shots = qEnvironmentVariable("FOLIOMAN_SHOTS");
    auto keep = [&shots](const QImage &image, const char *name) {
        if (!shots.isEmpty())
            image.save(shots + QLatin1Char('/') + QLatin1String(name));
    };
    keep(frame, "grid-top.png");
    cellsAsked = 0;
    t.restart();
    constexpr int kScrolls = 50;
    for (int i = 1; i <= kScrolls; ++i) {
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() * i / kScrolls);
        frame = grid.grab().toImage();
        if (i == kScrolls / 2)
            keep(frame, "grid-middle.png");
    }
    keep(frame, "grid-end.png");
    const double scrollMs = ms(t) / kScrolls;
    const long scrollCells = cellsAsked / kScrolls;

    // Records entered at the end while the grid shows a row in the middle: what one more
    // record costs, typed in (append + post) and arriving from the server (appendData).
    grid.setCurrentCell(ds.recordCount() / 2, 1);
    grid.scrollTo(grid.currentIndex(), QAbstractItemView::PositionAtCenter);
    frame = grid.grab().toImage();
    constexpr int kAppends = 20;
    t.restart();
    for (int i = 0; i < kAppends; ++i) {
        ds.append();
        ds.fieldByName(QStringLiteral("row_id"))->setAsInteger(rows + i + 1);
        ds.post();
        frame = grid.grab().toImage();
    }
    const double typedAppendMs = ms(t) / kAppends;
    grid.setCurrentCell(ds.recordCount() / 2, 1);
    frame = grid.grab().toImage();
    DataPacket one = makePacket(1);
    t.restart();
    for (int i = 0; i < kAppends; ++i) {
        ds.appendData(one);
        frame = grid.grab().toImage();
    }
    const double packetAppendMs = ms(t) / kAppends;

    QHeaderView *header = grid.horizontalHeader();
    const QPoint titleOfTitle(header->sectionViewportPosition(2) + 5, header->height() / 2);
    t.restart();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titleOfTitle);
    const double sortDescMs = ms(t);
    t.restart();
    frame = grid.grab().toImage();
    const double paintAfterSortMs = ms(t);
    // Clicks apart by more than the double-click interval, waited for outside the timings.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    t.restart();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titleOfTitle);
    const double sortAscMs = ms(t);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    t.restart();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
    const double sortIntMs = ms(t);
    const QString firstPages = ds.displayTextAt(0, 3);
    if (!shots.isEmpty()) {
        grid.setFrozenCols(1);
        grid.horizontalScrollBar()->setValue(2);
        grid.setCurrentCell(ds.recordCount() / 3, 2);
        keep(grid.grab().toImage(), "grid-frozen.png");
        grid.setCurrentCell(ds.recordCount() - 1, 2); // the top row cut, beside the frozen column too
        keep(grid.grab().toImage(), "grid-frozen-end.png");
    }

    // The same orders set on the dataset alone, without a grid: what the index itself costs.
    TClientDataSet bare;
    bare.setData(makePacket(rows));
    t.restart();
    bare.setIndexFieldNames(QStringLiteral("title DESC"));
    const double bareDescMs = ms(t);
    t.restart();
    bare.setIndexFieldNames(QStringLiteral("title"));
    const double bareAscMs = ms(t);

    std::printf("rows in dataset            %d\n", ds.recordCount());
    std::printf("rows on screen             %d\n", visibleRows);
    std::printf("bind grid + lay out columns %.2f ms\n", bindMs);
    std::printf("first paint                %.2f ms (%ld cells asked)\n", firstPaintMs, firstPaintCells);
    std::printf("scroll + repaint           %.2f ms per step (%ld cells asked per step)\n", scrollMs, scrollCells);
    std::printf("append one record + repaint %.2f ms typed, %.2f ms as a packet (mean of %d)\n",
                typedAppendMs, packetAppendMs, kAppends);
    std::printf("sort by text, descending   %.2f ms (title click, dataset index)\n", sortDescMs);
    std::printf("repaint after sort         %.2f ms\n", paintAfterSortMs);
    std::printf("sort by text, ascending    %.2f ms\n", sortAscMs);
    std::printf("sort by integer            %.2f ms\n", sortIntMs);
    std::printf("dataset alone: text desc   %.2f ms, text asc %.2f ms\n", bareDescMs, bareAscMs);
    std::printf("memory added by the grid   %ld KiB (RSS %ld -> %ld KiB), heap %ld KiB\n", after - before, before,
                after, heapAfter - heapBefore);
    std::printf("pages of the first record after the integer sort: %s\n", qPrintable(firstPages));
    return frame.isNull() ? 1 : 0;
}
