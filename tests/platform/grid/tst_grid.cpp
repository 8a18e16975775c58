// The data grid over a client dataset: columns, lookups, sorting by title click, selections,
// cut/copy/paste/delete, find, the exports read back, and the print preview.
#include "TestSupport.h"

#include "ClientDataSet.h"
#include "DBGridEh.h"
#include "Dialogs.h"
#include "Error.h"
#include "Fonts.h"
#include "GridDataSource.h"
#include "GridDialogs.h"
#include "GridExport.h"
#include "GridFind.h"
#include "GridModel.h"
#include "GridPrint.h"
#include "Workbook.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QDate>
#include <QDomDocument>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextDocument>

#include <malloc.h>

using namespace folioman::data;

using namespace folioman::grid;
using folioman::data::DataPacket;
using folioman::data::FieldDef;
using folioman::data::FieldType;
namespace dialogs = folioman::win::dialogs;
Q_DECLARE_METATYPE(TColumnEh *)

namespace {

FieldDef fieldDef(const QString &name, FieldType type, int size = 0)
{
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    return d;
}

// Four records with Chinese text, a comma and a quote, a number and a memo.
DataPacket samplePacket()
{
    DataPacket p;
    p.fields = {fieldDef(QStringLiteral("row_id"), FieldType::Integer),
                fieldDef(QStringLiteral("title"), FieldType::String, 40),
                fieldDef(QStringLiteral("pages"), FieldType::Integer),
                fieldDef(QStringLiteral("status"), FieldType::Integer),
                fieldDef(QStringLiteral("note"), FieldType::Memo)};
    p.rows = {{1, QStringLiteral("档案甲"), 12, 1, QStringLiteral("备注")},
              {2, QStringLiteral("文书, \"乙\""), 3, 0, QVariant()},
              {3, QStringLiteral("丙卷"), 40, -1, QStringLiteral("x")},
              {4, QStringLiteral("丁"), 7, 1, QVariant()}};
    return p;
}

struct Fixture
{
    TClientDataSet ds;
    TDBGridEh grid;

    Fixture()
    {
        ds.setData(samplePacket());
        grid.resize(600, 300);
        grid.setMultiSelect(true);
        grid.setDataSet(&ds);
        grid.BeginUpdate();
        grid.AddColumn(QStringLiteral("title"), QStringLiteral("题名"))->setTitleButton(true);
        grid.AddColumn(QStringLiteral("pages"), QStringLiteral("页数"))->setTitleButton(true);
        TColumnEh *status = grid.AddColumn(QStringLiteral("status"), QStringLiteral("状态"));
        status->setKeyList({QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("-1")});
        status->setPickList({QStringLiteral("可见"), QStringLiteral("隐藏"), QStringLiteral("停用")});
        grid.AddColumn(QStringLiteral("note"), QStringLiteral("备注"))->setTitleButton(true);
        grid.EndUpdate();
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }

    QString cell(int row, int column) const
    {
        return grid.columnModel()->index(row, column).data().toString();
    }
    QStringList titles() const
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << cell(r, 0);
        return out;
    }
};


// The box of the title's dark text pixels in section column of grid's header, in the section's
// own coordinates; the separators and the bevel of the section are lighter than the text.
QRect titleInk(TDBGridEh &grid, int column)
{
    QHeaderView *header = grid.horizontalHeader();
    const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                        header->height());
    const QImage shot = header->viewport()->grab(section).toImage();
    QRect ink;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 110)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

struct TitleFixture
{
    TClientDataSet ds;
    TDBGridEh grid;

    TitleFixture(int columnWidth, int titleHeight)
    {
        DataPacket p;
        p.fields = {fieldDef(QStringLiteral("row_id"), FieldType::Integer),
                    fieldDef(QStringLiteral("user_name"), FieldType::String, 20),
                    fieldDef(QStringLiteral("thread_id"), FieldType::Integer)};
        p.rows = {{1, QStringLiteral("admin"), 7}, {2, QStringLiteral("甲"), 8}};
        ds.setData(p);
        grid.resize(700, 200);
        // The console's frames: 15 pixel Verdana, whose CJK fallback makes the line tall.
        grid.setFont(folioman::win::pixelFont(QStringLiteral("Verdana"), 15));
        grid.setDataSet(&ds);
        grid.setTitleHeight(titleHeight);
        grid.horizontalHeader()->setMinimumSectionSize(10);
        grid.BeginUpdate();
        for (const FieldDef &f : p.fields)
            grid.AddColumn(f.name)->setWidth(columnWidth);
        grid.EndUpdate();
        grid.show();
    }
};

QStringList parseCsvLine(const QString &line)
{
    QStringList out;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            out << field;
            field.clear();
        } else {
            field += c;
        }
    }
    out << field;
    return out;
}

QByteArray zipEntry(const QString &zipPath, const QString &entry)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(entry))
        return {};
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The cells of the first sheet as the import reads them, as rows of texts.
QList<QStringList> readXlsx(const QString &path)
{
    QList<QStringList> rows;
    for (const QVariantList &row : folioman::data::Workbook::open(path)->readSheet(0)) {
        QStringList texts;
        for (const QVariant &v : row)
            texts << v.toString();
        rows << texts;
    }
    return rows;
}

QString decodeRtf(const QByteArray &rtf)
{
    QString out;
    static const QRegularExpression u(QStringLiteral("\\\\u(-?\\d+)\\?"));
    QString text = QString::fromLatin1(rtf);
    qsizetype pos = 0;
    for (auto m = u.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        out += text.mid(pos, hit.capturedStart() - pos);
        out += QChar(ushort(qint16(hit.captured(1).toInt())));
        pos = hit.capturedEnd();
    }
    out += text.mid(pos);
    return out;
}

} // namespace

// Records numbered from 0, with a short title each.
DataPacket numberedRows(int rows)
{
    DataPacket p;
    p.fields = {fieldDef(QStringLiteral("row_id"), FieldType::Integer), fieldDef(QStringLiteral("title"), FieldType::String, 20)};
    p.rows.reserve(rows);
    for (int r = 0; r < rows; ++r)
        p.rows.append({r, QStringLiteral("卷%1").arg(r)});
    return p;
}

QTableView *frozenViewOf(TDBGridEh &grid)
{
    for (QTableView *v : grid.findChildren<QTableView *>())
        if (v != &grid)
            return v;
    return nullptr;
}

// Rows and nothing else: the plain table view the grid is measured against.
class RowsOnly : public QAbstractTableModel
{
public:
    explicit RowsOnly(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &, int) const override { return {}; }

private:
    int m_rows;
};

// A grid over many records beside a plain table view of as many rows, of the same size, row
// height and column widths: how far the grid scrolls and where its current cell goes must be
// what the plain view does, though the grid's views only ever hold the rows on screen.
struct SideBySide
{
    static constexpr int kRows = 1000;
    TClientDataSet ds;
    TDBGridEh grid;
    RowsOnly rows{kRows};
    QTableView plain;

    SideBySide()
    {
        DataPacket p = numberedRows(kRows);
        p.fields.append(fieldDef(QStringLiteral("pages"), FieldType::Integer));
        for (int r = 0; r < kRows; ++r)
            p.rows[r].append(r % 7);
        ds.setData(p);
        grid.resize(500, 317);
        grid.setMultiSelect(true);
        grid.setDataSet(&ds);
        grid.BeginUpdate();
        for (const char *f : {"row_id", "title", "pages"})
            grid.AddColumn(QString::fromLatin1(f), QString::fromLatin1(f));
        grid.EndUpdate();
        plain.setModel(&rows);
        plain.setSelectionMode(QAbstractItemView::ExtendedSelection);
        plain.resize(grid.size());
        plain.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        plain.verticalHeader()->setFixedWidth(grid.verticalHeader()->width());
        plain.verticalHeader()->setMinimumSectionSize(grid.verticalHeader()->minimumSectionSize());
        plain.verticalHeader()->setDefaultSectionSize(grid.verticalHeader()->defaultSectionSize());
        plain.horizontalHeader()->setFixedHeight(grid.horizontalHeader()->sizeHint().height());
        grid.horizontalHeader()->setFixedHeight(grid.horizontalHeader()->sizeHint().height());
        for (int c = 0; c < 3; ++c)
            plain.setColumnWidth(c, grid.columnWidth(c));
        grid.show();
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QCOMPARE(grid.viewport()->size(), plain.viewport()->size());
    }

    void setCurrent(int row, int column)
    {
        grid.setCurrentCell(row, column);
        plain.setCurrentIndex(rows.index(row, column));
    }

    QString differences() const
    {
        const QScrollBar *a = grid.verticalScrollBar(), *b = plain.verticalScrollBar();
        QStringList out;
        auto check = [&out](const char *what, int mine, int theirs) {
            if (mine != theirs)
                out << QStringLiteral("%1 %2, plain view %3").arg(QLatin1String(what)).arg(mine).arg(theirs);
        };
        check("current row", grid.currentRow(), plain.currentIndex().row());
        check("current column", grid.currentColumn(), plain.currentIndex().column());
        check("scroll value", a->value(), b->value());
        check("scroll maximum", a->maximum(), b->maximum());
        check("page step", a->pageStep(), b->pageStep());
        check("first row shown", grid.rowAt(0), plain.rowAt(0));
        auto cells = [](const QItemSelection &selection) {
            QList<QRect> out;
            for (const QItemSelectionRange &r : selection)
                out.append(QRect(QPoint(r.left(), r.top()), QPoint(r.right(), r.bottom())));
            std::sort(out.begin(), out.end(), [](const QRect &a, const QRect &b) {
                return std::pair(a.top(), a.left()) < std::pair(b.top(), b.left());
            });
            return out;
        };
        if (cells(grid.selectionModel()->selection()) != cells(plain.selectionModel()->selection()))
        {
            QStringList mine, theirs;
            for (const QRect &r : cells(grid.selectionModel()->selection()))
                mine << QStringLiteral("%1-%2:%3-%4").arg(r.top()).arg(r.bottom()).arg(r.left()).arg(r.right());
            for (const QRect &r : cells(plain.selectionModel()->selection()))
                theirs << QStringLiteral("%1-%2:%3-%4").arg(r.top()).arg(r.bottom()).arg(r.left()).arg(r.right());
            out << QStringLiteral("selected %1, plain view %2").arg(mine.join(QLatin1Char(' ')), theirs.join(QLatin1Char(' ')));
        }
        return out.join(QStringLiteral("; "));
    }
};

// Sends "Down", "Ctrl+End", "PgDown*3" or "Wheel-2" (notches, down negative) to a view;
// "FrozenWheel-2" turns the wheel over a grid's frozen columns (over a plain view, its cells).
void sendInput(QAbstractItemView *view, const QString &input)
{
    QString token = input;
    QWidget *wheelTarget = view->viewport();
    if (token.startsWith(QStringLiteral("Frozen"))) {
        token = token.mid(6);
        if (auto *grid = qobject_cast<TDBGridEh *>(view))
            wheelTarget = frozenViewOf(*grid)->viewport();
    }
    const QStringList parts = token.split(QLatin1Char('*'));
    const int times = parts.size() > 1 ? parts.at(1).toInt() : 1;
    for (int i = 0; i < times; ++i) {
        if (parts.at(0).startsWith(QStringLiteral("Wheel"))) {
            const int notches = parts.at(0).mid(5).toInt();
            const QPointF at(wheelTarget->width() / 2.0, wheelTarget->height() / 2.0);
            QWheelEvent wheel(at, wheelTarget->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(wheelTarget, &wheel);
            continue;
        }
        const QKeyCombination key = QKeySequence::fromString(parts.at(0))[0];
        QTest::keyClick(view, key.key(), key.keyboardModifiers());
    }
}

class TestGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { dialogs::clear(); }

    void columnsMapFieldsAndLookups()
    {
        Fixture f;
        QCOMPARE(f.grid.columnModel()->columnCount(), 4);
        QCOMPARE(f.grid.columnModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("题名"));
        QCOMPARE(f.cell(0, 0), QStringLiteral("档案甲"));
        QCOMPARE(f.cell(1, 2), QStringLiteral("隐藏"));
        QCOMPARE(f.cell(2, 2), QStringLiteral("停用"));
        // A shown lookup text is written back as its stored key.
        QVERIFY(f.grid.columnModel()->setData(f.grid.columnModel()->index(3, 2), QStringLiteral("停用"), Qt::EditRole));
        f.ds.post();
        QCOMPARE(f.ds.valueAt(3, 3).toInt(), -1);
        // A column whose field is missing shows nothing instead of another column's data.
        TColumnEh *ghost = f.grid.AddColumn(QStringLiteral("nosuchfield"), QStringLiteral("无"));
        QCOMPARE(f.cell(0, ghost->Index()), QString());
        // Read-only column and read-only grid refuse edits.
        f.grid.Columns().at(0)->setReadOnly(true);
        QVERIFY(!(f.grid.columnModel()->flags(f.grid.columnModel()->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(f.grid.columnModel()->flags(f.grid.columnModel()->index(0, 1)) & Qt::ItemIsEditable);
        f.grid.setReadOnly(true);
        QVERIFY(!(f.grid.columnModel()->flags(f.grid.columnModel()->index(0, 1)) & Qt::ItemIsEditable));
    }

    void cellParamsColourRowsByHandler()
    {
        Fixture f;
        f.grid.setCellParamsHandler([&f](int row, const TColumnEh &, TCellParams &p) {
            if (f.ds.valueAt(row, 3).toInt() < 0)
                p.background = QColor(0xFF, 0x00, 0xFF);
        });
        QCOMPARE(f.grid.columnModel()->index(2, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0x00, 0xFF));
        QVERIFY(!f.grid.columnModel()->index(0, 0).data(Qt::BackgroundRole).isValid());
    }

    void titleClickSortsThroughTheDataSetIndex()
    {
        Fixture f;
        QHeaderView *header = f.grid.horizontalHeader();
        const QPoint pagesTitle(header->sectionViewportPosition(1) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, pagesTitle);
        // First click: descending, marker down.
        QCOMPARE(f.ds.indexName(), QStringLiteral("px"));
        QCOMPARE(f.titles(), (QStringList{QStringLiteral("丙卷"), QStringLiteral("档案甲"), QStringLiteral("丁"), QStringLiteral("文书, \"乙\"")}));
        QCOMPARE(f.grid.Columns().at(1)->SortMarker(), TSortMarker::Down);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, pagesTitle);
        QCOMPARE(f.grid.Columns().at(1)->SortMarker(), TSortMarker::Up);
        QCOMPARE(f.cell(0, 1), QStringLiteral("3"));
        // A memo column does not sort and keeps the markers as they were.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
        QCOMPARE(f.grid.Columns().at(3)->SortMarker(), TSortMarker::None);
        QCOMPARE(f.grid.Columns().at(1)->SortMarker(), TSortMarker::Up);
        QCOMPARE(f.cell(0, 1), QStringLiteral("3"));
        // A column without title button ignores the click.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        QCOMPARE(f.grid.Columns().at(2)->SortMarker(), TSortMarker::None);
    }

    void selectionTypesAndArea()
    {
        Fixture f;
        QCOMPARE(f.grid.SelectionType(), TGridSelectionType::None);
        f.grid.setCurrentCell(1, 1);
        GridArea area = f.grid.SelectedArea();
        QCOMPARE(area.rows, QList<int>{1});
        QCOMPARE(area.columns, QList<int>{1});
        // Clicking the row indicators selects records.
        QHeaderView *rows = f.grid.verticalHeader();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(3, rows->sectionViewportPosition(0) + 3));
        QCOMPARE(f.grid.SelectionType(), TGridSelectionType::RecordBookmarks);
        QCOMPARE(f.grid.SelectedRows(), QList<int>{0});
        f.grid.selectionModel()->select(f.grid.columnModel()->index(2, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(f.grid.SelectionType(), TGridSelectionType::RecordBookmarks);
        QCOMPARE(f.grid.SelectedRows(), (QList<int>{0, 2}));
        f.grid.SelectAll();
        QCOMPARE(f.grid.SelectionType(), TGridSelectionType::All);
        f.grid.selectionModel()->select(QItemSelection(f.grid.columnModel()->index(1, 0), f.grid.columnModel()->index(2, 1)),
                                        QItemSelectionModel::ClearAndSelect);
        QCOMPARE(f.grid.SelectionType(), TGridSelectionType::Rectangle);
        area = f.grid.SelectedArea();
        QCOMPARE(area.rows, (QList<int>{1, 2}));
        QCOMPARE(area.columns, (QList<int>{0, 1}));
    }

    void deletingSelectedRecordsAsksOnce()
    {
        Fixture f;
        auto selectRows = [&f] {
            f.grid.selectionModel()->select(QItemSelection(f.grid.columnModel()->index(0, 0), f.grid.columnModel()->index(0, 3)),
                                            QItemSelectionModel::ClearAndSelect);
            f.grid.selectionModel()->select(QItemSelection(f.grid.columnModel()->index(2, 0), f.grid.columnModel()->index(3, 3)),
                                            QItemSelectionModel::Select);
        };
        selectRows();
        dialogs::setNextAnswer(QMessageBox::Cancel);
        f.grid.DeleteSelection();
        QCOMPARE(dialogs::shown().size(), 1);
        QCOMPARE(f.ds.recordCount(), 4);
        dialogs::clear();
        selectRows();
        dialogs::setNextAnswer(QMessageBox::Ok);
        f.grid.DeleteSelection();
        QCOMPARE(dialogs::shown().size(), 1);
        QCOMPARE(dialogs::shown().at(0).text, QStringLiteral("删除记录吗"));
        QCOMPARE(dialogs::shown().at(0).icon, QMessageBox::Question);
        QCOMPARE(f.titles(), QStringList{QStringLiteral("文书, \"乙\"")});
        QCOMPARE(f.ds.changeCount(), 3);
    }

    void copyPasteAndClearCells()
    {
        Fixture f;
        f.grid.selectionModel()->select(QItemSelection(f.grid.columnModel()->index(0, 0), f.grid.columnModel()->index(1, 1)),
                                        QItemSelectionModel::ClearAndSelect);
        f.grid.CopySelection();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("档案甲\t12\r\n文书, \"乙\"\t3"));
        // Paste from the current cell on, skipping the read-only column.
        f.grid.Columns().at(1)->setReadOnly(true);
        f.grid.ClearSelection();
        f.grid.setCurrentCell(2, 0);
        f.grid.PasteFromClipboard();
        f.ds.checkBrowseMode();
        QCOMPARE(f.titles(), (QStringList{QStringLiteral("档案甲"), QStringLiteral("文书, \"乙\""), QStringLiteral("档案甲"), QStringLiteral("文书, \"乙\"")}));
        QCOMPARE(f.cell(2, 1), QStringLiteral("40"));
        // Deleting a cell rectangle empties the editable cells and keeps the records.
        f.grid.selectionModel()->select(QItemSelection(f.grid.columnModel()->index(0, 0), f.grid.columnModel()->index(1, 1)),
                                        QItemSelectionModel::ClearAndSelect);
        f.grid.DeleteSelection();
        f.ds.checkBrowseMode();
        QCOMPARE(dialogs::shown().size(), 0);
        QCOMPARE(f.ds.recordCount(), 4);
        QVERIFY(!f.ds.valueAt(0, 1).isValid());
        QCOMPARE(f.cell(0, 1), QStringLiteral("12"));
    }

    void findCell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("wholeCell");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("first from nothing") << QStringLiteral("卷") << -1 << true << false << 2 << 0;
        QTest::newRow("wraps around") << QStringLiteral("档案") << 1 << true << false << 0 << 0;
        QTest::newRow("lookup text") << QStringLiteral("停用") << -1 << true << false << 2 << 2;
        QTest::newRow("backwards") << QStringLiteral("1") << -1 << false << false << 0 << 1;
        QTest::newRow("whole cell") << QStringLiteral("丁") << -1 << true << true << 3 << 0;
        QTest::newRow("none") << QStringLiteral("戊") << -1 << true << false << -1 << -1;
    }

    void findCell()
    {
        QFETCH(QString, text);
        QFETCH(int, fromRow);
        QFETCH(bool, forward);
        QFETCH(bool, wholeCell);
        Fixture f;
        FindOptions o;
        o.columns = {0, 1, 2};
        o.forward = forward;
        o.wholeCell = wholeCell;
        const QModelIndex from = fromRow < 0 ? QModelIndex() : f.grid.columnModel()->index(fromRow, 0);
        const QModelIndex hit = folioman::grid::findCell(*f.grid.columnModel(), text, from, o);
        QTEST(hit.row(), "row");
        QTEST(hit.column(), "column");
    }

    void findDialogMovesTheCurrentRecord()
    {
        Fixture f;
        f.grid.setCurrentCell(0, 0);
        f.grid.ShowFindDialog(QStringLiteral("丁"));
        auto *dlg = f.grid.findChild<TDBGridEhFindDlg *>(QStringLiteral("GridFindDialog"));
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(dlg->findChild<QLineEdit *>(QStringLiteral("edtText"))->text(), QStringLiteral("丁"));
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btFind")), Qt::LeftButton);
        QCOMPARE(f.grid.currentRow(), 3);
        QCOMPARE(f.ds.recNo(), 4);
    }

    void extensionRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("appended") << QStringLiteral("report") << int(ExportFormat::Xlsx) << QStringLiteral("report.xlsx");
        QTest::newRow("kept upper case") << QStringLiteral("report.XLSX") << int(ExportFormat::Xlsx) << QStringLiteral("report.XLSX");
        QTest::newRow("no dot") << QStringLiteral("myxlsx") << int(ExportFormat::Xlsx) << QStringLiteral("myxlsx.xlsx");
        QTest::newRow("other format's") << QStringLiteral("a.csv") << int(ExportFormat::Text) << QStringLiteral("a.csv.txt");
        QTest::newRow("htm") << QStringLiteral("page.HTM") << int(ExportFormat::Html) << QStringLiteral("page.HTM");
        QTest::newRow("rtf") << QStringLiteral("doc") << int(ExportFormat::Rtf) << QStringLiteral("doc.rtf");
        QTest::newRow("csv") << QStringLiteral("list.txt") << int(ExportFormat::Csv) << QStringLiteral("list.txt.csv");
    }

    void extensionRule()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        QTEST(withFormatExtension(name, ExportFormat(format)), "expected");
    }

    void exportsReadBack()
    {
        Fixture f;
        QTemporaryDir dir;
        f.grid.SelectAll();
        const QList<QStringList> expected = {
            {QStringLiteral("题名"), QStringLiteral("页数"), QStringLiteral("状态"), QStringLiteral("备注")},
            {QStringLiteral("档案甲"), QStringLiteral("12"), QStringLiteral("可见"), QStringLiteral("备注")},
            {QStringLiteral("文书, \"乙\""), QStringLiteral("3"), QStringLiteral("隐藏"), QString()},
            {QStringLiteral("丙卷"), QStringLiteral("40"), QStringLiteral("停用"), QStringLiteral("x")},
            {QStringLiteral("丁"), QStringLiteral("7"), QStringLiteral("可见"), QString()}};

        const QString xlsx = dir.filePath(QStringLiteral("导出.xlsx"));
        f.grid.ExportSelection(ExportFormat::Xlsx, xlsx);
        QList<QStringList> sheet = readXlsx(xlsx);
        for (QStringList &row : sheet)
            while (row.size() < 4)
                row << QString();
        QCOMPARE(sheet, expected);
        // Numbers are stored as numbers, texts as shared strings.
        QVERIFY(zipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")).contains("<c r=\"B2\"><v>12</v></c>"));

        const QString csv = dir.filePath(QStringLiteral("a.csv"));
        f.grid.ExportSelection(ExportFormat::Csv, csv);
        QByteArray bytes = folioman::test::readFile(csv);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(parseCsvLine(lines.at(i)), expected.at(i));

        const QString htm = dir.filePath(QStringLiteral("a.htm"));
        f.grid.ExportSelection(ExportFormat::Html, htm);
        QDomDocument doc;
        QVERIFY(doc.setContent(folioman::test::readFile(htm)));
        const QDomNodeList trs = doc.elementsByTagName(QStringLiteral("tr"));
        QCOMPARE(trs.size(), 5);
        for (int i = 0; i < trs.size(); ++i) {
            QStringList cells;
            for (QDomElement c = trs.at(i).firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
                cells << c.text();
            QCOMPARE(cells, expected.at(i));
        }
        QCOMPARE(trs.at(1).childNodes().at(1).toElement().attribute(QStringLiteral("align")), QStringLiteral("right"));

        const QString txt = dir.filePath(QStringLiteral("a.txt"));
        f.grid.ExportSelection(ExportFormat::Text, txt);
        lines = QString::fromUtf8(folioman::test::readFile(txt).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(2).split(QLatin1Char('\t')), expected.at(2));

        const QString rtf = dir.filePath(QStringLiteral("a.rtf"));
        f.grid.ExportSelection(ExportFormat::Rtf, rtf);
        bytes = folioman::test::readFile(rtf);
        QVERIFY(bytes.startsWith("{\\rtf1"));
        QVERIFY(!bytes.contains(char(0xE6))); // RTF is 7-bit: Chinese travels as \u escapes
        const QString text = decodeRtf(bytes);
        for (const QStringList &row : expected)
            for (const QString &cell : row)
                QVERIFY2(text.contains(cell), qPrintable(cell));
    }

    void exportWritesOnlyTheSelectedArea()
    {
        Fixture f;
        QTemporaryDir dir;
        f.grid.selectionModel()->select(QItemSelection(f.grid.columnModel()->index(2, 0), f.grid.columnModel()->index(3, 0)),
                                        QItemSelectionModel::ClearAndSelect);
        const QString csv = dir.filePath(QStringLiteral("part.csv"));
        f.grid.ExportSelection(ExportFormat::Csv, csv);
        QCOMPARE(QString::fromUtf8(folioman::test::readFile(csv).mid(3)),
                 QStringLiteral("题名\r\n丙卷\r\n丁\r\n"));
        // An unwritable path is an error, not a silent success.
        for (auto format : {ExportFormat::Xlsx, ExportFormat::Csv}) {
            const QString bad = dir.filePath(QStringLiteral("no/such/dir/x.") + formatExtension(format));
            bool thrown = false;
            try {
                f.grid.ExportSelection(format, bad);
            } catch (const folioman::Error &) {
                thrown = true;
            }
            QVERIFY(thrown);
        }
    }

    void printPreviewThroughTheSeam()
    {
        Fixture f;
        f.grid.setHint(QStringLiteral("借阅清单 %[Today] %[oper]"));
        QString header;
        QString body;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
        folioman::grid::testing::setPreviewHook([&](const GridPrintJob &job) {
            header = job.headerCentre;
            body = job.document->toPlainText();
            QPrinter printer;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            job.paint(&printer);
        });
        showPrintPreview(&f.grid);
        folioman::grid::testing::setPreviewHook({});
        QCOMPARE(header, QStringLiteral("借阅清单 ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" "));
        QVERIFY(body.contains(QStringLiteral("丙卷")));
        QVERIFY(body.contains(QStringLiteral("题名")));
        QVERIFY(folioman::test::readFile(pdf).startsWith("%PDF"));
    }

    // Records entered while the user looks at a row deep in the grid: the grid keeps its
    // current cell, its selection and where it is scrolled to.
    void keepsItsPlaceWhileRecordsAreAppended()
    {
        Fixture f;
        DataPacket many = samplePacket();
        many.rows.clear();
        for (int i = 0; i < 200; ++i)
            many.rows.append({i + 1, QStringLiteral("卷%1").arg(i + 1), i, 1, QVariant()});
        f.ds.setData(many);
        f.grid.setCurrentCell(120, 1);
        f.grid.selectionModel()->select(f.grid.columnModel()->index(120, 1), QItemSelectionModel::ClearAndSelect);
        f.grid.scrollTo(f.grid.columnModel()->index(120, 1), QAbstractItemView::PositionAtCenter);
        const int scrolled = f.grid.verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        QSignalSpy resets(f.grid.columnModel(), &QAbstractItemModel::modelReset);

        DataPacket one = samplePacket();
        one.rows = {{201, QStringLiteral("新卷"), 9, 1, QVariant()}};
        f.ds.appendData(one);
        QCOMPARE(f.ds.recordCount(), 201);
        QCOMPARE(f.grid.columnModel()->rowCount(), 201);
        QCOMPARE(f.grid.currentIndex(), f.grid.columnModel()->index(120, 1));
        QVERIFY(f.grid.selectionModel()->isSelected(f.grid.columnModel()->index(120, 1)));
        QCOMPARE(f.grid.verticalScrollBar()->value(), scrolled);
        QCOMPARE(f.cell(200, 0), QStringLiteral("新卷"));

        // A record typed in at the end: the grid goes to it, in the column the user was in.
        f.ds.append();
        f.ds.fieldByName(QStringLiteral("title"))->setAsString(QStringLiteral("再一卷"));
        f.ds.post();
        QCOMPARE(f.grid.currentIndex(), f.grid.columnModel()->index(201, 1));
        QCOMPARE(f.cell(201, 0), QStringLiteral("再一卷"));
        QCOMPARE(f.cell(120, 0), QStringLiteral("卷121"));
        QCOMPARE(resets.count(), 0);
    }

    // A record appended and then cancelled while the grid shows it: the grid moves its current
    // row as the record leaves it, which must neither post the record nor break the cancel.
    void cancellingAnAppendedRecordItShows()
    {
        Fixture f;
        const int before = f.ds.recordCount();
        f.grid.show();
        f.ds.last();
        f.ds.append();
        f.ds.fieldByName(QStringLiteral("title"))->setAsString(QStringLiteral("不要的卷"));
        QCOMPARE(f.grid.currentIndex().row(), before);
        f.ds.cancel();
        QCOMPARE(f.ds.state(), folioman::data::DataSetState::Browse);
        QCOMPARE(f.ds.recordCount(), before);
        QCOMPARE(f.ds.changeCount(), 0);
        QCOMPARE(f.grid.columnModel()->rowCount(), before);
        QCOMPARE(f.ds.recNo(), before);
        for (int r = 0; r < before; ++r)
            QVERIFY(f.cell(r, 0) != QStringLiteral("不要的卷"));
    }

    // A view keeps an entry per row of its model in its vertical header: both views are given
    // only the rows that show, so a million records cost the grid what a thousand do. The
    // frozen view is bound only while it shows columns, and shares the main view's selection.
    void viewsKeepNothingPerRow()
    {
        constexpr int rows = 1000000;
        constexpr int few = 1000;
        const auto heap = [] {
            const struct mallinfo2 m = mallinfo2();
            return qint64(m.uordblks + m.hblkhd);
        };
        // What a shown grid costs, scrolled, frozen, all selected: paid for a thousand records,
        // then for a million, the one-time costs of the first window (fonts, style) falling to
        // the thousand.
        TClientDataSet small, large;
        small.setData(numberedRows(few));
        large.setData(numberedRows(rows));
        auto gridCost = [&](TClientDataSet &ds, bool checks) {
            const qint64 before = heap();
            auto grid = std::make_unique<TDBGridEh>();
            grid->resize(400, 300);
            grid->setMultiSelect(true);
            grid->setDataSet(&ds);
            grid->AddColumn(QStringLiteral("row_id"), QStringLiteral("号"));
            grid->AddColumn(QStringLiteral("title"), QStringLiteral("题名"));
            grid->show();
            if (!QTest::qWaitForWindowExposed(grid.get()))
                return qint64(-1);
            QTableView *frozen = frozenViewOf(*grid);
            const int onScreen = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
            const int n = ds.recordCount();
            if (checks) {
                [&] {
                    QVERIFY(grid->verticalHeader()->count() <= onScreen + 2);
                    QCOMPARE(frozen->verticalHeader()->count(), 0);
                    // The scroll bar still spans every record, a page being the rows wholly on screen.
                    QCOMPARE(grid->verticalScrollBar()->pageStep(), onScreen);
                    QCOMPARE(grid->verticalScrollBar()->maximum(), n - onScreen);
                }();
            }
            grid->setFrozenCols(1);
            grid->setCurrentCell(5, 1);
            grid->verticalScrollBar()->setValue(n / 2);
            grid->SelectAll();
            if (checks) {
                [&] {
                    QVERIFY(frozen->verticalHeader()->count() <= onScreen + 2);
                    QCOMPARE(frozen->selectionModel(), static_cast<QTableView &>(*grid).selectionModel());
                    QCOMPARE(grid->rowAt(0), n / 2);
                    QCOMPARE(frozen->model()->index(0, 0).data().toInt(), n / 2);
                    QCOMPARE(grid->SelectionType(), TGridSelectionType::All);
                    QCOMPARE(grid->SelectedRows().size(), n);
                    grid->setFrozenCols(0);
                    QCOMPARE(frozen->verticalHeader()->count(), 0);
                    QVERIFY(!frozen->isVisible());
                    grid->setFrozenCols(1);
                    grid->scrollTo(grid->model()->index(5, 1)); // back to the current record, at the top
                    QCOMPARE(frozen->currentIndex().row(), 0);
                    QCOMPARE(frozen->currentIndex().siblingAtColumn(0).data().toInt(), 5);
                }();
            }
            QCoreApplication::processEvents();
            return heap() - before;
        };
        const qint64 forFew = gridCost(small, false);
        const qint64 forMany = gridCost(large, true);
        QVERIFY(forFew >= 0 && forMany >= 0);
        const QString what = QStringLiteral("%1 bytes for %2 records, %3 for %4").arg(forMany).arg(rows).arg(forFew).arg(few);
        QVERIFY2(forMany - forFew < rows / 16, qPrintable(what));
    }

    void movesLikeAPlainTableView_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QString>("input");
        QTest::newRow("down past the window's edge") << 0 << QStringLiteral("Down*40");
        QTest::newRow("up past the window's edge") << 600 << QStringLiteral("Up*30");
        QTest::newRow("pages down and up") << 3 << QStringLiteral("PgDown*3 PgUp PgUp PgDown");
        QTest::newRow("page up near the top") << 20 << QStringLiteral("PgUp*3");
        QTest::newRow("page down near the end") << 985 << QStringLiteral("PgDown*2 Down Up");
        QTest::newRow("to the end and back") << 10 << QStringLiteral("Ctrl+End Up*3 Ctrl+Home Down");
        QTest::newRow("home and end keep the row") << 400 << QStringLiteral("End Home Right Left Right*5");
        QTest::newRow("from the row cut by the bottom") << 11 << QStringLiteral("Right Down Up");
        QTest::newRow("nothing below the last") << 999 << QStringLiteral("Down PgDown Ctrl+End");
        QTest::newRow("nothing above the first") << 0 << QStringLiteral("Up PgUp Ctrl+Home");
        QTest::newRow("wheel, then keys") << 0 << QStringLiteral("Wheel-1*7 Down Wheel+2 PgDown");
        QTest::newRow("extending with Shift") << 5 << QStringLiteral("Shift+Down*20 Shift+PgDown Shift+Up");
        QTest::newRow("wheel over the frozen columns") << 30 << QStringLiteral("FrozenWheel-1*5 Down FrozenWheel+1*3 Up");
    }

    void movesLikeAPlainTableView()
    {
        QFETCH(int, startRow);
        QFETCH(QString, input);
        SideBySide s;
        if (input.contains(QStringLiteral("Frozen")))
            s.grid.setFrozenCols(1);
        s.setCurrent(startRow, 0);
        QVERIFY2(s.differences().isEmpty(), qPrintable(QStringLiteral("at the start: ") + s.differences()));
        s.grid.setFocus();
        for (const QString &token : input.split(QLatin1Char(' '))) {
            sendInput(&s.grid, token);
            sendInput(&s.plain, token);
            QVERIFY2(s.differences().isEmpty(), qPrintable(token + QStringLiteral(": ") + s.differences()));
        }
        QCOMPARE(s.ds.recNo(), s.grid.currentRow() + 1); // the dataset's cursor went along
        // What the views show is the data set's rows from the first shown on.
        QCOMPARE(s.grid.columnModel()->index(s.grid.rowAt(0), 0).data().toInt(), s.grid.rowAt(0));
        QCOMPARE(static_cast<QTableView &>(s.grid).model()->index(0, 0).data().toInt(), s.grid.rowAt(0));
    }

    void scrollsToACellLikeAPlainTableView_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("hint");
        for (int hint : {int(QAbstractItemView::EnsureVisible), int(QAbstractItemView::PositionAtTop),
                         int(QAbstractItemView::PositionAtBottom), int(QAbstractItemView::PositionAtCenter)}) {
            for (int row : {0, 6, 11, 12, 500, 994, 999}) {
                QTest::addRow("row %d, hint %d", row, hint) << 0 << row << hint;
                QTest::addRow("row %d, hint %d, from 600", row, hint) << 600 << row << hint;
            }
        }
    }

    void scrollsToACellLikeAPlainTableView()
    {
        QFETCH(int, from);
        QFETCH(int, row);
        QFETCH(int, hint);
        SideBySide s;
        s.grid.verticalScrollBar()->setValue(from);
        s.plain.verticalScrollBar()->setValue(from);
        s.grid.scrollTo(s.grid.model()->index(row, 1), QAbstractItemView::ScrollHint(hint));
        s.plain.scrollTo(s.rows.index(row, 1), QAbstractItemView::ScrollHint(hint));
        QCOMPARE(s.grid.verticalScrollBar()->value(), s.plain.verticalScrollBar()->value());
        QCOMPARE(s.grid.CellRect(1, row).translated(-s.grid.viewport()->pos()), s.plain.visualRect(s.rows.index(row, 1)));
        // The data set moving its cursor brings its record into view the same way.
        s.ds.setRecNo(row + 1);
        s.plain.setCurrentIndex(s.rows.index(row, 0));
        QCOMPARE(s.grid.currentRow(), row);
        QCOMPARE(s.grid.verticalScrollBar()->value(), s.plain.verticalScrollBar()->value());
    }

    void frozenColumnsLineUpWithTheRows_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("at the top") << QString();
        QTest::newRow("in the middle") << QStringLiteral("PgDown*20");
        QTest::newRow("at the end, the top row cut") << QStringLiteral("Ctrl+End");
        QTest::newRow("back up from the end") << QStringLiteral("Ctrl+End PgUp");
    }

    void frozenColumnsLineUpWithTheRows()
    {
        QFETCH(QString, input);
        SideBySide s;
        s.grid.setFrozenCols(1);
        s.grid.setCurrentCell(0, 1);
        s.grid.setFocus();
        for (const QString &token : input.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            sendInput(&s.grid, token);
        QCoreApplication::processEvents(); // the views lay themselves out later
        QTableView *frozen = frozenViewOf(s.grid);
        QVERIFY(frozen->isVisible());
        const int first = s.grid.rowAt(0);
        const int last = s.grid.rowAt(s.grid.viewport()->height() - 1);
        QVERIFY(first >= 0 && last > first);
        for (int row = first; row <= last; ++row) {
            const QModelIndex shown = frozen->indexAt(QPoint(5, s.grid.CellRect(0, row).center().y() - s.grid.viewport()->y()));
            QVERIFY2(shown.isValid(), qPrintable(QString::number(row)));
            QCOMPARE(shown.siblingAtColumn(0).data().toInt(), row);
        }
    }

    void anEditorFollowsItsRecord_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("recordNowAt");
        QTest::newRow("rows put in above") << QStringLiteral("insert") << 7;
        QTest::newRow("a row taken out above") << QStringLiteral("remove") << 4;
        QTest::newRow("rows put in below") << QStringLiteral("insert below") << 5;
        QTest::newRow("sorted the other way by a title") << QStringLiteral("sort") << 94;
    }

    // Rows change under an open editor: it stays with the record it was opened on, and what is
    // typed in it goes to that record.
    void anEditorFollowsItsRecord()
    {
        QFETCH(QString, change);
        QFETCH(int, recordNowAt);
        QStandardItemModel model(100, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("no"), QStringLiteral("title")});
        for (int r = 0; r < 100; ++r) {
            model.setItem(r, 0, new QStandardItem(QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0'))));
            model.setItem(r, 1, new QStandardItem(QStringLiteral("卷%1").arg(r)));
        }
        TDBGridEh grid;
        grid.resize(400, 300);
        grid.setDataModel(&model);
        grid.AddAllColumns();
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setCurrentCell(5, 1);
        grid.edit(grid.model()->index(5, 1));
        QPointer<QLineEdit> editor = grid.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("改过的题名"));
        if (change == QStringLiteral("insert"))
            model.insertRows(1, 2);
        else if (change == QStringLiteral("remove"))
            model.removeRows(0, 1);
        else if (change == QStringLiteral("insert below"))
            model.insertRows(8, 3);
        else
            QVERIFY(grid.SortByColumn(grid.Columns().at(0)));
        if (editor) {
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents(); // the delegate commits on Enter a moment later
        }
        QCOMPARE(model.item(recordNowAt, 1)->text(), QStringLiteral("改过的题名"));
        QCOMPARE(model.item(recordNowAt, 0)->text(), QStringLiteral("005"));
        int changed = 0;
        for (int r = 0; r < model.rowCount(); ++r)
            changed += model.item(r, 1) && model.item(r, 1)->text() == QStringLiteral("改过的题名");
        QCOMPARE(changed, 1);
    }

    // Cells picked with the mouse: a drag, then a Shift click after the wheel took the start of
    // the selection out of the window, select what a plain table view selects.
    void mouseSelectionLikeAPlainTableView()
    {
        SideBySide s;
        s.plain.hide(); // a click goes to the window under it, and the two are shown one over the other
        auto cellCentre = [](QAbstractItemView &view, const QModelIndex &index) { return view.visualRect(index).center(); };
        auto drag = [&](QAbstractItemView &view, const QModelIndex &from, const QModelIndex &to) {
            QTest::mousePress(view.viewport(), Qt::LeftButton, {}, cellCentre(view, from));
            QTest::mouseMove(view.viewport(), cellCentre(view, to));
            QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, cellCentre(view, to));
        };
        auto shiftClick = [&](QAbstractItemView &view, const QModelIndex &at) {
            QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(view, at));
        };
        drag(s.grid, s.grid.model()->index(2, 0), s.grid.model()->index(6, 1));
        QCOMPARE(s.grid.SelectionType(), TGridSelectionType::Rectangle);
        sendInput(&s.grid, QStringLiteral("Wheel-1*4"));
        QVERIFY(s.grid.rowAt(0) > 2);
        shiftClick(s.grid, s.grid.model()->index(s.grid.rowAt(0) + 3, 2));
        s.grid.hide();
        s.plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.plain));
        drag(s.plain, s.rows.index(2, 0), s.rows.index(6, 1));
        sendInput(&s.plain, QStringLiteral("Wheel-1*4"));
        shiftClick(s.plain, s.rows.index(s.plain.rowAt(0) + 3, 2));
        QVERIFY2(s.differences().isEmpty(), qPrintable(s.differences()));
        QCOMPARE(s.grid.SelectedArea().rows.first(), 2);
    }

    // Records picked by their indicators far apart stay picked while the grid scrolls, and a
    // Shift click reaches back to a record scrolled out of the window.
    void bookmarksFarApartSurviveScrolling()
    {
        SideBySide s;
        QHeaderView *indicators = s.grid.verticalHeader();
        auto click = [&](int section, Qt::KeyboardModifiers modifiers) {
            // Mid-section: near its edge the press would be taken for a resize.
            QTest::mouseClick(indicators->viewport(), Qt::LeftButton, modifiers,
                              QPoint(3, indicators->sectionViewportPosition(section) + indicators->sectionSize(section) / 2));
        };
        QTableView &view = s.grid;
        click(2, {});
        s.grid.verticalScrollBar()->setValue(500);
        click(3, Qt::ControlModifier);
        sendInput(&s.grid, QStringLiteral("Wheel-1*400")); // to the end
        QCOMPARE(s.grid.verticalScrollBar()->value(), s.grid.verticalScrollBar()->maximum());
        const int last = s.grid.rowAt(0) + 4;
        click(4, Qt::ControlModifier);
        QCOMPARE(s.grid.SelectionType(), TGridSelectionType::RecordBookmarks);
        QCOMPARE(s.grid.SelectedRows(), (QList<int>{2, 503, last}));
        QCOMPARE(s.grid.currentRow(), last);
        // Back at the top the window shows the first bookmark and no other.
        s.grid.verticalScrollBar()->setValue(0);
        QVERIFY(view.selectionModel()->isRowSelected(2, {}));
        QCOMPARE(view.selectionModel()->selectedRows().size(), 1);
        s.grid.verticalScrollBar()->setValue(500);
        QVERIFY(view.selectionModel()->isRowSelected(3, {}));
        QVERIFY(!view.selectionModel()->isRowSelected(2, {}));
        // From the last bookmark back to row 510, past the window's top edge.
        click(10, Qt::ShiftModifier);
        const QList<int> picked = s.grid.SelectedRows();
        QCOMPARE(picked.size(), 2 + (last - 510 + 1));
        QCOMPARE(picked.mid(0, 3), (QList<int>{2, 503, 510}));
        QCOMPARE(picked.last(), last);
        // Shift with the arrow keys extends across the edge as well.
        s.grid.scrollTo(s.grid.model()->index(100, 0), QAbstractItemView::PositionAtTop);
        QTest::mouseClick(s.grid.viewport(), Qt::LeftButton, {}, s.grid.visualRect(s.grid.model()->index(100, 0)).center());
        QCOMPARE(s.grid.currentRow(), 100);
        sendInput(&s.grid, QStringLiteral("Shift+Down*30"));
        QCOMPARE(s.grid.currentRow(), 130);
        QCOMPARE(s.grid.SelectedArea().rows.size(), 31);
        QCOMPARE(s.grid.SelectedArea().rows.first(), 100);
    }

    // An editor open while the grid scrolls writes what was typed to its own record.
    void anEditorOpenWhileScrollingKeepsItsRecord()
    {
        SideBySide s;
        s.grid.setCurrentCell(3, 1);
        s.grid.edit(s.grid.model()->index(3, 1));
        auto *editor = s.grid.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("改过的题名"));
        sendInput(&s.grid, QStringLiteral("Wheel-2"));
        QVERIFY(s.grid.rowAt(0) > 3);
        s.ds.checkBrowseMode();
        QCOMPARE(s.ds.valueAt(3, 1).toString(), QStringLiteral("改过的题名"));
        for (int r = 4; r < 30; ++r)
            QCOMPARE(s.ds.valueAt(r, 1).toString(), QStringLiteral("卷%1").arg(r));
    }

    void frozenColumnsAndFloatingButton()
    {
        Fixture f;
        f.grid.setFrozenCols(1);
        auto views = f.grid.findChildren<QTableView *>();
        QTableView *frozen = nullptr;
        for (QTableView *v : views)
            if (v != &f.grid)
                frozen = v;
        QVERIFY(frozen && frozen->isVisible());
        QVERIFY(!frozen->isColumnHidden(0));
        QVERIFY(frozen->isColumnHidden(1));
        QCOMPARE(frozen->width(), f.grid.Columns().at(0)->Width());

        QPushButton button(QStringLiteral("卷内"));
        f.grid.setFloatingButton(&button, f.grid.Columns().at(1), 42);
        QVERIFY(button.isVisible()); // over the dataset's current record, the first
        QCOMPARE(button.geometry().top(), f.grid.CellRect(1, 0).top() - 1);
        f.grid.setCurrentCell(2, 0);
        QCOMPARE(f.ds.recNo(), 3);
        QVERIFY(button.isVisible());
        const QRect cell = f.grid.CellRect(1, 2);
        QCOMPARE(button.geometry(), QRect(cell.right() - 41, cell.top() - 1, 42, cell.height() + 2));
        f.ds.setRecNo(1); // the dataset moves: grid and button follow
        QCOMPARE(f.grid.currentRow(), 0);
        QCOMPARE(button.geometry().top(), f.grid.CellRect(1, 0).top() - 1);
        f.ds.close();
        QVERIFY(!button.isVisible());
    }

    void titlesAreDrawnWhole()
    {
        // Reference: each title with room to spare in both directions.
        TitleFixture roomy(220, 60);
        QVERIFY(QTest::qWaitForWindowExposed(&roomy.grid));
        // The console's grid: 20 pixel titles, number columns 48 wide, then widened to fit
        // their titles.
        TitleFixture tight(48, 20);
        QVERIFY(QTest::qWaitForWindowExposed(&tight.grid));
        tight.grid.WidenToTitles();
        QCoreApplication::processEvents();
        for (int c = 0; c < 3; ++c) {
            const QRect whole = titleInk(roomy.grid, c), drawn = titleInk(tight.grid, c);
            QVERIFY(whole.isValid());
            const QString what = tight.grid.Columns().at(c)->Title() + QStringLiteral(": ")
                                 + QString::number(drawn.width()) + 'x' + QString::number(drawn.height())
                                 + QStringLiteral(" of ") + QString::number(whole.width()) + 'x'
                                 + QString::number(whole.height());
            QVERIFY2(qAbs(drawn.width() - whole.width()) <= 1, qPrintable(what));
            QVERIFY2(qAbs(drawn.height() - whole.height()) <= 1, qPrintable(what)); // the underscore
            QVERIFY2(drawn.left() > 0 && drawn.right() < tight.grid.Columns().at(c)->Width() - 1,
                     qPrintable(what));
        }
    }

    void optimizeWidths()
    {
        Fixture f;
        for (TColumnEh *c : f.grid.Columns())
            c->setWidth(20);
        QSignalSpy spy(&f.grid, &TDBGridEh::columnWidthsChanged);
        f.grid.OptimizeColumnWidths();
        QCOMPARE(spy.size(), 1);
        const QFontMetrics fm = f.grid.horizontalHeader()->fontMetrics();
        for (TColumnEh *c : f.grid.Columns()) {
            QVERIFY(c->Width() >= fm.horizontalAdvance(c->Title()) + 10);
            QVERIFY(c->Width() != 64);
        }
        QVERIFY(f.grid.Columns().at(0)->Width() >= fm.horizontalAdvance(QStringLiteral("文书, \"乙\"")));
        QCOMPARE(f.grid.Columns().at(3)->Width(), fm.horizontalAdvance(QStringLiteral("备注")) + 10); // memo: title only

        // One data row: nothing changes.
        DataPacket one = samplePacket();
        one.rows.resize(1);
        f.ds.setData(one);
        for (TColumnEh *c : f.grid.Columns())
            c->setWidth(20);
        f.grid.OptimizeColumnWidths();
        for (TColumnEh *c : f.grid.Columns())
            QCOMPARE(c->Width(), 20);
    }

    void pickListEditorAndCellButton()
    {
        Fixture f;
        TColumnEh *status = f.grid.Columns().at(2);
        status->setButtonStyle(TColumnButtonStyle::Ellipsis);
        QSignalSpy clicks(&f.grid, &TDBGridEh::cellButtonClick);
        f.grid.setCurrentCell(1, 2);
        const QRect cell = f.grid.visualRect(f.grid.columnModel()->index(1, 2));
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.at(0).at(0).value<TColumnEh *>(), status);
        // The lookup column edits in a fixed list of its texts and stores the key.
        f.grid.edit(f.grid.columnModel()->index(1, 2));
        auto *box = f.grid.viewport()->findChild<QComboBox *>();
        QVERIFY(box);
        QVERIFY(!box->isEditable());
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->currentText(), QStringLiteral("隐藏"));
        box->setCurrentIndex(2);
        Q_EMIT f.grid.itemDelegate()->commitData(box); // what the delegate sends on Enter
        f.ds.checkBrowseMode();
        QCOMPARE(f.ds.valueAt(1, 3).toInt(), -1);
    }

    void draggedColumnMovesInTheColumnList()
    {
        Fixture f;
        QSignalSpy widths(&f.grid, &TDBGridEh::columnWidthsChanged);
        TColumnEh *status = f.grid.Columns().at(2);
        f.grid.horizontalHeader()->moveSection(2, 0); // what a drag of the third title does
        QCOMPARE(status->Index(), 0);
        QCOMPARE(f.grid.Columns().at(1)->FieldName(), QStringLiteral("title"));
        QCOMPARE(f.grid.Columns().at(2)->FieldName(), QStringLiteral("pages"));
        // The view shows the list's order one to one, with the data following its column.
        QCOMPARE(f.grid.horizontalHeader()->visualIndex(0), 0);
        QCOMPARE(f.cell(1, 0), QStringLiteral("隐藏"));
        QCOMPARE(f.cell(1, 1), QStringLiteral("文书, \"乙\""));
        QCOMPARE(widths.size(), 1);
        // A width dragged by the user lands in the column.
        f.grid.horizontalHeader()->resizeSection(1, 123);
        QCOMPARE(f.grid.Columns().at(1)->Width(), 123);
        QCOMPARE(widths.size(), 2);
    }

    void columnPopupMenu()
    {
        Fixture f;
        QMenu menu;
        menu.addAction(QStringLiteral("查找搜索"));
        f.grid.Columns().at(1)->setPopupMenu(&menu);
        QWidget *vp = f.grid.viewport();
        const QPoint cell = f.grid.visualRect(f.grid.columnModel()->index(0, 1)).center();
        QContextMenuEvent onColumn(QContextMenuEvent::Mouse, cell, vp->mapToGlobal(cell));
        QApplication::sendEvent(vp, &onColumn);
        QTRY_VERIFY(menu.isVisible());
        menu.hide();
        const QPoint other = f.grid.visualRect(f.grid.columnModel()->index(0, 0)).center();
        QContextMenuEvent elsewhere(QContextMenuEvent::Mouse, other, vp->mapToGlobal(other));
        QApplication::sendEvent(vp, &elsewhere);
        QVERIFY(!menu.isVisible());
        // From the keyboard: the current cell's column.
        f.grid.setCurrentCell(2, 1);
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), f.grid.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&f.grid, &key);
        QTRY_VERIFY(menu.isVisible());
        menu.hide();
    }

    void bareItemModelWorksToo()
    {
        QStandardItemModel model(3, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("a"), QStringLiteral("b")});
        for (int r = 0; r < 3; ++r)
            model.setItem(r, 1, new QStandardItem(QString::number(3 - r)));
        TDBGridEh grid;
        grid.setDataModel(&model);
        grid.AddAllColumns();
        grid.Columns().at(1)->setTitleButton(true);
        QCOMPARE(grid.Columns().size(), size_t(2));
        QVERIFY(grid.SortByColumn(grid.Columns().at(1)));
        QCOMPARE(grid.columnModel()->index(0, 1).data().toString(), QStringLiteral("3"));
        QVERIFY(grid.SortByColumn(grid.Columns().at(1)));
        QCOMPARE(grid.columnModel()->index(0, 1).data().toString(), QStringLiteral("1"));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestGrid)
#include "tst_grid.moc"
