// The worksheet reader: typed cells of both formats, the workbook's sheet order, number formats
// that make dates, and the refusal of damaged and oversized files (with a short fuzz run).
#include "Error.h"
#include "SheetFiles.h"
#include "TestSupport.h"
#include "Workbook.h"
#include "XlsxReader.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using folioman::data::SheetLimits;
using folioman::data::SheetRows;
using folioman::data::Workbook;
using folioman::test::Formula;
using folioman::test::InlineText;
using folioman::test::TestSheet;

namespace {

void writeBook(const QString &path, const QList<TestSheet> &sheets)
{
    if (path.endsWith(QLatin1String(".xlsx")))
        folioman::test::WriteXlsx(path, sheets);
    else
        folioman::test::WriteXls(path, sheets);
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What reading path gives: the rows, or the refusal's text.
QString refusalOf(const QString &path, const SheetLimits &limits = {})
{
    try {
        auto book = Workbook::open(path, limits);
        for (int i = 0; i < book->sheetNames().size(); ++i)
            book->readSheet(i);
    } catch (const folioman::Error &e) {
        return e.text();
    }
    return {};
}

} // namespace

class TestSheetReader : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString file(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void cellTypes_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("expected");
        for (const char *ext : {"xlsx", "xls"}) {
            auto row = [ext](const char *name) -> QTestData & { return QTest::addRow("%s %s", ext, name) << QString::fromLatin1(ext); };
            row("shared text") << QVariant(QStringLiteral("关于档案")) << QVariant(QStringLiteral("关于档案"));
            row("blank text") << QVariant(QStringLiteral(" a ")) << QVariant(QStringLiteral(" a "));
            row("integer") << QVariant(42) << QVariant(42.0);
            row("fraction") << QVariant(-3.25) << QVariant(-3.25);
            // freexl hands a BIFF boolean over as the integer it is stored as.
            const bool biff = QByteArray(ext) == "xls";
            row("true") << QVariant(true) << (biff ? QVariant(1.0) : QVariant(true));
            row("false") << QVariant(false) << (biff ? QVariant(0.0) : QVariant(false));
            row("date") << QVariant(QDate(2019, 7, 1)) << QVariant(QDate(2019, 7, 1));
            row("date before March 1900") << QVariant(QDate(1900, 1, 15)) << QVariant(QDate(1900, 1, 15));
            row("date-time") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)))
                             << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)));
        }
        QTest::newRow("xlsx inline text") << "xlsx" << QVariant::fromValue(InlineText{QStringLiteral("内联")})
                                          << QVariant(QStringLiteral("内联"));
        QTest::newRow("xlsx formula number") << "xlsx" << QVariant::fromValue(Formula{QStringLiteral("1+1"), 2.0}) << QVariant(2.0);
        QTest::newRow("xlsx formula text") << "xlsx" << QVariant::fromValue(Formula{QStringLiteral("A1&\"x\""), QStringLiteral("题名x")})
                                           << QVariant(QStringLiteral("题名x"));
        QTest::newRow("xlsx formula boolean") << "xlsx" << QVariant::fromValue(Formula{QStringLiteral("1>0"), true}) << QVariant(true);
    }

    // Each kind of cell, at B2 behind a header and an empty A2, reads back with its type.
    void cellTypes()
    {
        QFETCH(QString, ext);
        QFETCH(QVariant, written);
        QFETCH(QVariant, expected);
        const QString path = file(QStringLiteral("cell.") + ext);
        writeBook(path, {{QStringLiteral("表"), {{QStringLiteral("编号"), QStringLiteral("值")}, {QVariant(), written}}}});
        const SheetRows rows = Workbook::open(path)->readSheet(0);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0), (QVariantList{QStringLiteral("编号"), QStringLiteral("值")}));
        QCOMPARE(rows.at(1).size(), 2);
        QVERIFY(!rows.at(1).at(0).isValid());
        QCOMPARE(rows.at(1).at(1).typeId(), expected.typeId());
        QCOMPARE(rows.at(1).at(1), expected);
    }

    void sheetOrder_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("xls") << "xls";
    }

    // The sheets come in workbook order, whatever their parts are called, each with its own cells;
    // rows missing in the middle stay as empty rows.
    void sheetOrder()
    {
        QFETCH(QString, ext);
        const QString path = file(QStringLiteral("order.") + ext);
        writeBook(path, {{QStringLiteral("案卷"), {{QStringLiteral("题名")}, {QStringLiteral("甲")}}},
                         {QStringLiteral("卷内 文件"), {{QStringLiteral("题名")}, {}, {QStringLiteral("乙")}, {QStringLiteral("丙")}}},
                         {QStringLiteral("空"), {}}});
        auto book = Workbook::open(path);
        QCOMPARE(book->sheetNames(), (QStringList{"案卷", "卷内 文件", "空"}));
        QCOMPARE(book->readSheet(0), (SheetRows{{"题名"}, {"甲"}}));
        QCOMPARE(book->readSheet(1), (SheetRows{{"题名"}, {}, {"乙"}, {"丙"}}));
        QVERIFY(book->readSheet(2).isEmpty());
        QVERIFY_THROWS_EXCEPTION(folioman::Error, book->readSheet(3));
    }

    void date1904()
    {
        const QString path = file(QStringLiteral("1904.xlsx"));
        folioman::test::WriteXlsx(path, {{QStringLiteral("S"), {{QDate(2001, 5, 6)}}}}, true);
        QCOMPARE(Workbook::open(path)->readSheet(0), (SheetRows{{QDate(2001, 5, 6)}}));
    }

    void numberFormats_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("time");
        QTest::newRow("general") << 0 << "" << false << false;
        QTest::newRow("two decimals") << 2 << "" << false << false;
        QTest::newRow("built-in date") << 14 << "" << true << false;
        QTest::newRow("built-in time") << 20 << "" << false << true;
        QTest::newRow("built-in date-time") << 22 << "" << true << true;
        QTest::newRow("East Asian date") << 31 << "" << true << false;
        QTest::newRow("East Asian time") << 32 << "" << false << true;
        QTest::newRow("custom ymd") << 176 << "yyyy-mm-dd" << true << false;
        QTest::newRow("custom with quoted text") << 177 << "yyyy\"年\"m\"月\"" << true << false;
        QTest::newRow("minutes, not months") << 178 << "h:mm" << false << true;
        QTest::newRow("am/pm") << 179 << "h:mm AM/PM" << false << true;
        QTest::newRow("elapsed hours") << 180 << "[h]:mm" << false << true;
        QTest::newRow("colour and number") << 181 << "[Red]0.00" << false << false;
        QTest::newRow("quoted date letters") << 182 << "0\" days\"" << false << false;
        QTest::newRow("currency locale") << 183 << "[$¥-804]#,##0.00" << false << false;
        QTest::newRow("scientific") << 184 << "0.00E+00" << false << false;
        QTest::newRow("only the first section") << 185 << "0;\"dd\"" << false << false;
        QTest::newRow("escaped letter") << 186 << "0\\d" << false << false;
        QTest::newRow("text") << 49 << "@" << false << false;
    }

    void numberFormats()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        const auto style = folioman::data::ClassifyNumberFormat(id, code);
        QTEST(style.date, "date");
        QTEST(style.time, "time");
    }

    void serials_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("time");
        QTest::addColumn<bool>("system1904");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("day 1") << 1.0 << true << false << false << QVariant(QDate(1900, 1, 1));
        QTest::newRow("day 59") << 59.0 << true << false << false << QVariant(QDate(1900, 2, 28));
        QTest::newRow("day 61") << 61.0 << true << false << false << QVariant(QDate(1900, 3, 1));
        QTest::newRow("modern") << 43647.0 << true << false << false << QVariant(QDate(2019, 7, 1));
        QTest::newRow("noon") << 43647.5 << true << true << false << QVariant(QDateTime(QDate(2019, 7, 1), QTime(12, 0)));
        QTest::newRow("time only") << 0.75 << false << true << false << QVariant(QTime(18, 0));
        QTest::newRow("rounds up to midnight") << 43647.9999999999 << true << true << false
                                               << QVariant(QDateTime(QDate(2019, 7, 2), QTime(0, 0)));
        QTest::newRow("1904 epoch") << 0.0 << true << false << true << QVariant(QDate(1904, 1, 1));
        QTest::newRow("negative stays a number") << -5.0 << true << false << false << QVariant(-5.0);
        QTest::newRow("past 9999 stays a number") << 3e6 << true << false << false << QVariant(3e6);
    }

    void serials()
    {
        QFETCH(double, serial);
        QFETCH(bool, date);
        QFETCH(bool, time);
        QFETCH(bool, system1904);
        QTEST(folioman::data::SerialToDateValue(serial, date, time, system1904), "expected");
    }

    void damaged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QString good = file(QStringLiteral("good.xlsx"));
        folioman::test::WriteXlsx(good, {{QStringLiteral("S"), {{QStringLiteral("题名"), 1.0}}}});
        const QByteArray xlsx = bytesOf(good);
        const QString goodXls = file(QStringLiteral("good.xls"));
        folioman::test::WriteXls(goodXls, {{QStringLiteral("S"), {{QStringLiteral("题名"), 1.0}}}});
        const QByteArray xls = bytesOf(goodXls);
        QTest::newRow("xlsx cut in half") << "half.xlsx" << xlsx.left(xlsx.size() / 2);
        QTest::newRow("xlsx of text") << "text.xlsx" << QByteArray("题名,编号\n1,2\n");
        QTest::newRow("xlsx empty file") << "empty.xlsx" << QByteArray();
        // Header, FAT and directory take three sectors: the cut falls inside the workbook's records.
        QTest::newRow("xls cut in its records") << "half.xls" << xls.left(3 * 512 + 60);
        QTest::newRow("xls of text") << "text.xls" << QByteArray("not a workbook at all, but long enough to be read as one").repeated(20);
        QTest::newRow("xls that is a zip") << "zip.xls" << xlsx;
        QByteArray badSst = xls;
        // The shared-string index of the first text cell points past the table.
        const qsizetype at = badSst.indexOf(QByteArray("\xFD\x00\x0A\x00", 4));
        QVERIFY(at > 0);
        badSst[at + 4 + 6] = char(0x7F);
        QTest::newRow("xls shared string out of range") << "sst.xls" << badSst;
    }

    // A damaged file is refused with the text that names it, never read in part.
    void damaged()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        writeBytes(file(name), bytes);
        QCOMPARE(refusalOf(file(name)), folioman::data::DamagedSheetText(file(name)));
    }

    void damagedXlsxParts_data()
    {
        QTest::addColumn<QString>("sheetXml");
        QTest::newRow("shared index out of range") << "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>9</v></c></row>";
        QTest::newRow("number that is none") << "<row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row>";
        QTest::newRow("rows out of order") << "<row r=\"3\"/><row r=\"2\"/>";
        QTest::newRow("cell of another row") << "<row r=\"1\"><c r=\"A2\"><v>1</v></c></row>";
        QTest::newRow("reference without row") << "<row r=\"1\"><c r=\"AB\"><v>1</v></c></row>";
        QTest::newRow("broken XML") << "<row r=\"1\"><c r=\"A1\"><v>1</c></row>";
    }

    // A package whose sheet part lies is refused too.
    void damagedXlsxParts()
    {
        QFETCH(QString, sheetXml);
        const QString path = file(QStringLiteral("part.xlsx"));
        folioman::test::WriteXlsxWithSheetXml(path, QStringLiteral("<?xml version=\"1.0\"?><worksheet><sheetData>") + sheetXml
                                                        + QStringLiteral("</sheetData></worksheet>"));
        QCOMPARE(refusalOf(path), folioman::data::DamagedSheetText(path));
    }

    void oversized_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<int>("maxRows");
        QTest::addColumn<int>("maxColumns");
        QTest::addColumn<qint64>("maxCells");
        QTest::addColumn<qint64>("maxFile");
        QTest::addColumn<qint64>("maxPart");
        for (const char *ext : {"xlsx", "xls"}) {
            QTest::addRow("%s rows", ext) << QString::fromLatin1(ext) << 4 << 100 << qint64(1000) << qint64(1 << 20) << qint64(1 << 20);
            QTest::addRow("%s columns", ext) << QString::fromLatin1(ext) << 100 << 2 << qint64(1000) << qint64(1 << 20) << qint64(1 << 20);
            QTest::addRow("%s cells", ext) << QString::fromLatin1(ext) << 100 << 100 << qint64(10) << qint64(1 << 20) << qint64(1 << 20);
            QTest::addRow("%s file", ext) << QString::fromLatin1(ext) << 100 << 100 << qint64(1000) << qint64(100) << qint64(1 << 20);
        }
        QTest::newRow("xlsx unpacked part") << "xlsx" << 100 << 100 << qint64(1000) << qint64(1 << 20) << qint64(200);
    }

    // Past any limit the file is refused as too big; within them the same file reads.
    void oversized()
    {
        QFETCH(QString, ext);
        SheetLimits limits;
        QFETCH(int, maxRows);
        QFETCH(int, maxColumns);
        QFETCH(qint64, maxCells);
        QFETCH(qint64, maxFile);
        QFETCH(qint64, maxPart);
        limits.maxRows = maxRows;
        limits.maxColumns = maxColumns;
        limits.maxCells = maxCells;
        limits.maxFileBytes = maxFile;
        limits.maxPartBytes = maxPart;
        QList<QVariantList> rows;
        for (int r = 0; r < 5; ++r)
            rows << QVariantList{QStringLiteral("行%1").arg(r), r, r * 2.5};
        const QString path = file(QStringLiteral("big.") + ext);
        writeBook(path, {{QStringLiteral("S"), rows}});
        QCOMPARE(refusalOf(path, limits), folioman::data::OversizedSheetText(path));
        QCOMPARE(refusalOf(path), QString());
    }

    // Flipped and cut bytes of good files: every outcome is the rows or a refusal, nothing else.
    void fuzz_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("xlsx") << "xlsx";
#if !defined(__SANITIZE_ADDRESS__)
        // Under AddressSanitizer freexl 1.0.6 (not instrumented itself) trips over a fuzzed .xls
        // inside its iconv call while opening it; the sanitized run keeps to our own decoder.
        QTest::newRow("xls") << "xls";
#endif
    }

    void fuzz()
    {
        QFETCH(QString, ext);
        const QString seedPath = file(QStringLiteral("seed.") + ext);
        writeBook(seedPath, {{QStringLiteral("案卷"), {{QStringLiteral("题名"), QStringLiteral("年度")}, {QStringLiteral("甲"), 2019},
                                                       {true, QDate(2020, 1, 2)}}},
                             {QStringLiteral("二"), {{1.5}}}});
        const QByteArray seed = bytesOf(seedPath);
        QRandomGenerator rng(20261227);
        const QString path = file(QStringLiteral("fuzz.") + ext);
        int refused = 0;
        for (int round = 0; round < 400; ++round) {
            QByteArray b = seed;
            const int flips = 1 + int(rng.bounded(8));
            for (int i = 0; i < flips; ++i)
                b[int(rng.bounded(b.size()))] = char(rng.bounded(256));
            if (round % 5 == 0)
                b.truncate(int(rng.bounded(b.size())));
            writeBytes(path, b);
            if (!refusalOf(path).isEmpty())
                ++refused;
        }
        QVERIFY2(refused > 0, "some of the damaged files must be refused");
    }
};

int main(int argc, char *argv[])
{
    folioman::test::prepareEnvironment();
    QCoreApplication app(argc, argv);
    TestSheetReader tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_sheet.moc"
