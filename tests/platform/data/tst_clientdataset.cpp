#include "ClientDataSet.h"
#include "Error.h"
#include "PacketCodec.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimeZone>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

using namespace folioman::data;

namespace {

FieldDef fd(const char *name, FieldType type, bool required = false)
{
    FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.required = required;
    return f;
}

// row_id, gfield, gorder, regdate, flag
DataPacket layoutRows()
{
    DataPacket p;
    p.fields = {fd("row_id", FieldType::Integer), fd("gfield", FieldType::String), fd("gorder", FieldType::Integer),
                fd("regdate", FieldType::Date), fd("flag", FieldType::Boolean)};
    p.fields[0].key = true;
    p.rows = {
        Row{1, QStringLiteral("ArchiveNo"), 3, QDate(2024, 1, 5), true},
        Row{2, QString::fromUtf8("题名"), 1, QDate(2023, 6, 1), false},
        Row{3, QStringLiteral("archive_year"), 2, QVariant(), true},
        Row{4, QStringLiteral("Oper"), 2, QDate(2024, 1, 5), QVariant()},
    };
    return p;
}

QList<int> rowIds(TClientDataSet &ds)
{
    QList<int> ids;
    ds.first();
    while (!ds.eof()) {
        ids.append(ds.fieldByName(QStringLiteral("row_id"))->asInteger());
        ds.next();
    }
    return ids;
}

// The same QVariant: of the same type, and equal down to what a caller can tell apart (the bits
// of a double, a text's nullness, a date-time's spec, offset and validity).
QString variantDifference(const QVariant &got, const QVariant &want)
{
    if (got.typeId() != want.typeId() || got.isValid() != want.isValid())
        return QStringLiteral("type %1 for %2").arg(got.typeName(), want.typeName());
    switch (want.typeId()) {
    case QMetaType::Double: {
        const double a = got.toDouble(), b = want.toDouble();
        return std::memcmp(&a, &b, sizeof a) == 0 ? QString() : QStringLiteral("other bits of a double");
    }
    case QMetaType::QString:
        return got.toString() == want.toString() && got.toString().isNull() == want.toString().isNull()
                   ? QString() : QStringLiteral("other text");
    case QMetaType::QByteArray:
        return got.toByteArray() == want.toByteArray() && got.toByteArray().isNull() == want.toByteArray().isNull()
                   ? QString() : QStringLiteral("other bytes");
    case QMetaType::QDateTime: {
        const QDateTime a = got.toDateTime(), b = want.toDateTime();
        if (a.isValid() != b.isValid() || a.isNull() != b.isNull() || a.timeSpec() != b.timeSpec()
            || a.date() != b.date() || a.time() != b.time() || a.timeZone() != b.timeZone())
            return QStringLiteral("another date-time");
        if (b.isValid() && (a.offsetFromUtc() != b.offsetFromUtc() || a.toMSecsSinceEpoch() != b.toMSecsSinceEpoch()))
            return QStringLiteral("another instant");
        return {};
    }
    default:
        return got == want ? QString() : QStringLiteral("another value");
    }
}

} // namespace

class TestClientDataSet : public QObject
{
    Q_OBJECT
private slots:
    // Loaded rows are kept in flat columns: whatever a packet holds comes back as it went in,
    // read through the views, the fields and data(), next to Nulls and other values.
    void valuesComeBackAsTheyWentIn_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        const auto add = [](const char *name, FieldType type, const QVariant &v) {
            QTest::newRow(name) << int(type) << v;
        };
        add("int zero", FieldType::Integer, 0);
        add("int min", FieldType::Integer, std::numeric_limits<int>::min());
        add("int max", FieldType::Integer, std::numeric_limits<int>::max());
        add("int column, 64-bit value", FieldType::Integer, QVariant(qint64(5)));
        add("int column, text", FieldType::Integer, QStringLiteral("12"));
        add("big", FieldType::LargeInt, QVariant(qint64(9007199254740993LL)));
        add("big min", FieldType::LargeInt, QVariant(std::numeric_limits<qint64>::min()));
        add("big column, int", FieldType::LargeInt, QVariant(7));
        add("0.1", FieldType::Float, 0.1);
        add("1e300", FieldType::Float, 1e300);
        add("-0.0", FieldType::Float, -0.0);
        add("NaN", FieldType::Float, std::numeric_limits<double>::quiet_NaN());
        add("infinity", FieldType::Float, -std::numeric_limits<double>::infinity());
        add("denormal", FieldType::Bcd, std::numeric_limits<double>::denorm_min());
        add("float column, int", FieldType::Float, 3);
        add("empty text", FieldType::String, QString::fromUtf8(""));
        add("null text", FieldType::String, QString());
        add("GBK text", FieldType::String, QString::fromUtf8("档案馆·文书处理"));
        add("emoji and astral", FieldType::String, QString::fromUtf8("😀𠀀\"'"));
        add("text with NUL", FieldType::Memo, QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
        add("long text", FieldType::Memo, QString(70000, QChar(0x6587)));
        add("text column, int", FieldType::String, 42);
        add("empty blob", FieldType::Blob, QByteArray("", 0));
        add("null blob", FieldType::Blob, QByteArray());
        add("blob with zeros", FieldType::Blob, QByteArray("\0\x01\xff\0", 4));
        add("big blob", FieldType::Blob, QByteArray(1 << 20, '\x5c'));
        add("first date", FieldType::Date, QDate(1, 1, 1));
        add("date before 1970", FieldType::Date, QDate(1969, 12, 31));
        add("last date", FieldType::Date, QDate(9999, 12, 31));
        add("invalid date", FieldType::Date, QDate());
        add("midnight", FieldType::Time, QTime(0, 0));
        add("last millisecond", FieldType::Time, QTime(23, 59, 59, 999));
        add("invalid time", FieldType::Time, QTime());
        add("date-time before 1970", FieldType::DateTime, QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59)));
        add("date-time at 2038", FieldType::DateTime, QDateTime(QDate(2038, 1, 19), QTime(3, 14, 8)));
        add("date-time far ahead", FieldType::DateTime, QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
        add("date-time in the spring gap", FieldType::DateTime, QDateTime(QDate(2021, 3, 28), QTime(2, 30)));
        add("date-time in the autumn overlap", FieldType::DateTime, QDateTime(QDate(2021, 10, 31), QTime(2, 30)));
        add("date-time with milliseconds", FieldType::DateTime, QDateTime(QDate(2024, 2, 29), QTime(12, 0, 0, 7)));
        add("null date-time", FieldType::DateTime, QDateTime());
        add("date-time in UTC", FieldType::DateTime, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
        add("date-time at an offset", FieldType::DateTime, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::OffsetFromUTC, 3600));
        add("date-time in a zone", FieldType::DateTime, QDateTime(QDate(2024, 5, 1), QTime(8, 0), QTimeZone("Asia/Tokyo")));
        add("date-time column, date", FieldType::DateTime, QDate(2024, 5, 1));
        add("true", FieldType::Boolean, true);
        add("false", FieldType::Boolean, false);
        add("boolean column, int", FieldType::Boolean, 1);
    }

    void valuesComeBackAsTheyWentIn()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        // A zone with clock changes, for the date-times in a gap and an overlap.
        const QByteArray zoneBefore = qgetenv("TZ");
        qputenv("TZ", ":Europe/Berlin");
        tzset();
        const auto restore = qScopeGuard([&zoneBefore] {
            if (zoneBefore.isEmpty())
                qunsetenv("TZ");
            else
                qputenv("TZ", zoneBefore);
            tzset();
        });
        const QVariant stored = value; // built in that zone, as a decoder would
        DataPacket p;
        p.fields = {fd("id", FieldType::Integer), fd("v", FieldType(type))};
        p.rows = {Row{1, stored}, Row{2, QVariant()}, Row{3, stored}};
        TClientDataSet ds;
        ds.setData(p);
        QCOMPARE(ds.recordCount(), 3);
        for (int row : {0, 2}) {
            const QString d = variantDifference(ds.valueAt(row, 1), stored);
            QVERIFY2(d.isEmpty(), qPrintable(d));
        }
        QVERIFY(!ds.valueAt(1, 1).isValid());
        ds.setRecNo(3);
        QString d = variantDifference(ds.field(1)->value(), stored);
        QVERIFY2(d.isEmpty(), qPrintable(d));
        const DataPacket back = ds.data();
        QCOMPARE(back.rows.size(), 3);
        d = variantDifference(back.rows.at(0).at(1), stored);
        QVERIFY2(d.isEmpty(), qPrintable(d));
        QVERIFY(!back.rows.at(1).at(1).isValid());
        // A record edited elsewhere keeps its neighbours' loaded values, and the delta its own.
        ds.setRecNo(2);
        ds.edit();
        ds.field(0)->setAsInteger(20);
        ds.post();
        const Delta delta = ds.delta();
        QCOMPARE(delta.changes.size(), 1);
        QCOMPARE(delta.changes.at(0).oldValues.at(0), QVariant(2));
        d = variantDifference(ds.valueAt(2, 1), stored);
        QVERIFY2(d.isEmpty(), qPrintable(d));
    }

    void recordDeltaHoldsOnlyTheCurrentRecord()
    {
        TClientDataSet ds;
        ds.setData(layoutRows());
        ds.first();
        ds.edit();
        ds.fieldByName(QStringLiteral("gorder"))->setAsInteger(9);
        ds.post();
        ds.next();
        ds.edit();
        ds.fieldByName(QStringLiteral("gorder"))->setAsInteger(8);
        ds.post();
        ds.append();
        ds.fieldByName(QStringLiteral("gfield"))->setAsString(QStringLiteral("new"));
        ds.post();

        Delta d = ds.recordDelta();
        QCOMPARE(d.changes.size(), 1);
        QCOMPARE(d.changes.at(0).kind, ChangeKind::Insert);
        QCOMPARE(d.changes.at(0).newValues.at(1).toString(), QStringLiteral("new"));

        // the saved record leaves the log; the others' edits stay pending
        ds.mergeRecordChange();
        QVERIFY(ds.recordDelta().changes.isEmpty());
        d = ds.delta();
        QCOMPARE(d.changes.size(), 2);
        for (const DeltaChange &c : d.changes)
            QCOMPARE(c.kind, ChangeKind::Modify);
        ds.first();
        QCOMPARE(ds.recordDelta().changes.size(), 1);
        QCOMPARE(ds.recordDelta().changes.at(0).newValues.at(2).toInt(), 9);
    }

    void navigationAndFields()
    {
        TClientDataSet ds;
        ds.setData(layoutRows());
        QCOMPARE(ds.recordCount(), 4);
        QVERIFY(ds.bof());
        QCOMPARE(ds.recNo(), 1);
        ds.prior();
        QVERIFY(ds.bof());
        QCOMPARE(ds.recNo(), 1);
        ds.last();
        QVERIFY(ds.eof());
        ds.next();
        QCOMPARE(ds.recNo(), 4);
        ds.setRecNo(3);
        TField *date = ds.fieldByName(QStringLiteral("REGDATE"));
        QVERIFY(date->isNull());
        QCOMPARE(date->displayText(), QString());
        QCOMPARE(ds.fieldByName(QStringLiteral("gorder"))->asString(), QStringLiteral("2"));
        QCOMPARE(ds.fieldByName(QStringLiteral("flag"))->asBoolean(), true);
        ds.first();
        QCOMPARE(date->asDateTime(), QDateTime(QDate(2024, 1, 5), QTime(0, 0)));
        QCOMPARE(date->displayText(), QStringLiteral("2024-01-05"));
        QCOMPARE(date->displayLabel(), QStringLiteral("regdate"));
        QVERIFY_THROWS_EXCEPTION(folioman::Error, ds.fieldByName(QStringLiteral("nosuch")));
        // Writing outside edit is refused; conversion errors are refused with the field named.
        QVERIFY_THROWS_EXCEPTION(folioman::Error, date->setAsString(QStringLiteral("2024-01-01")));
        ds.edit();
        try {
            ds.fieldByName(QStringLiteral("gorder"))->setAsString(QStringLiteral("abc"));
            QFAIL("accepted");
        } catch (const folioman::Error &e) {
            QVERIFY(e.text().contains(QStringLiteral("gorder")));
        }
        date->setAsString(QStringLiteral("2025-03-04"));
        ds.fieldByName(QStringLiteral("gorder"))->setAsString(QStringLiteral(" 7 "));
        ds.fieldByName(QStringLiteral("flag"))->clear();
        ds.fieldByName(QStringLiteral("regdate"))->setAsDateTime(QDateTime()); // an empty date editor
        QVERIFY(date->isNull());
        date->setAsString(QStringLiteral("2025-03-04"));
        ds.post();
        QCOMPARE(date->asVariant(), QVariant(QDate(2025, 3, 4)));
        QCOMPARE(ds.fieldByName(QStringLiteral("gorder"))->asInteger(), 7);
        QVERIFY(ds.fieldByName(QStringLiteral("flag"))->isNull());
    }

    void deltaFromEditsDecodesToTheSameChanges()
    {
        TClientDataSet ds;
        ds.setData(layoutRows());
        ds.locate(QStringLiteral("row_id"), 2);
        ds.edit();
        ds.fieldByName(QStringLiteral("gfield"))->setAsString(QString::fromUtf8("题名𠀀"));
        ds.fieldByName(QStringLiteral("regdate"))->clear();
        ds.post();
        ds.locate(QStringLiteral("row_id"), 3);
        ds.deleteRecord();
        ds.append();
        ds.fieldByName(QStringLiteral("gfield"))->setAsString(QStringLiteral("new"));
        ds.fieldByName(QStringLiteral("gorder"))->setAsInteger(9);
        ds.post();
        // an edit that ends where it began sends nothing
        ds.locate(QStringLiteral("row_id"), 4);
        ds.edit();
        ds.fieldByName(QStringLiteral("gorder"))->setAsInteger(5);
        ds.post();
        ds.edit();
        ds.fieldByName(QStringLiteral("gorder"))->setAsInteger(2);
        ds.post();
        QCOMPARE(ds.changeCount(), 5);

        const Delta d = deltaFromBytes(deltaToBytes(ds.delta()));
        QCOMPARE(d.fields.size(), 5);
        QCOMPARE(d.changes.size(), 3);
        const DeltaChange &mod = d.changes[0];
        QCOMPARE(mod.kind, ChangeKind::Modify);
        QCOMPARE(mod.oldValues, layoutRows().rows[1]);
        QCOMPARE(mod.assigned, (QList<bool>{false, true, false, true, false}));
        QCOMPARE(mod.newValues[1].toString(), QString::fromUtf8("题名𠀀"));
        QVERIFY(!mod.newValues[3].isValid());
        const DeltaChange &del = d.changes[1];
        QCOMPARE(del.kind, ChangeKind::Delete);
        QCOMPARE(del.oldValues, layoutRows().rows[2]);
        const DeltaChange &ins = d.changes[2];
        QCOMPARE(ins.kind, ChangeKind::Insert);
        QCOMPARE(ins.assigned, (QList<bool>{false, true, true, false, false}));
        QCOMPARE(ins.newValues[2].toInt(), 9);
    }

    void undoCancelMerge()
    {
        TClientDataSet ds;
        ds.setData(layoutRows());
        ds.edit();
        ds.fieldByName(QStringLiteral("gorder"))->setAsInteger(10);
        ds.post();
        ds.setRecNo(2);
        ds.deleteRecord();
        ds.append();
        ds.fieldByName(QStringLiteral("row_id"))->setAsInteger(5);
        ds.post();
        QCOMPARE(ds.changeCount(), 3);
        QCOMPARE(ds.recordCount(), 4);

        QVERIFY(ds.undoLastChange(true)); // the insert
        QCOMPARE(ds.recordCount(), 3);
        QVERIFY(ds.undoLastChange(true)); // the delete: row 2 is back and current
        QCOMPARE(ds.recordCount(), 4);
        QCOMPARE(ds.fieldByName(QStringLiteral("row_id"))->asInteger(), 2);
        QCOMPARE(ds.changeCount(), 1);
        QCOMPARE(ds.delta().changes.size(), 1);

        ds.cancelUpdates();
        QCOMPARE(ds.changeCount(), 0);
        QVERIFY(ds.delta().changes.isEmpty());
        QCOMPARE(ds.data().rows, layoutRows().rows);
        QVERIFY(!ds.undoLastChange());

        // merge: the changes become the loaded state and later edits compare with it
        ds.first();
        ds.edit();
        ds.fieldByName(QStringLiteral("gorder"))->setAsInteger(10);
        ds.post();
        ds.last();
        ds.deleteRecord();
        ds.mergeChangeLog();
        QCOMPARE(ds.changeCount(), 0);
        QVERIFY(ds.delta().changes.isEmpty());
        QCOMPARE(ds.recordCount(), 3);
        ds.cancelUpdates();
        QCOMPARE(ds.recordCount(), 3);
        ds.first();
        QCOMPARE(ds.fieldByName(QStringLiteral("gorder"))->asInteger(), 10);
        ds.edit();
        ds.fieldByName(QStringLiteral("gorder"))->setAsInteger(11);
        ds.post();
        const Delta d = ds.delta();
        QCOMPARE(d.changes.size(), 1);
        QCOMPARE(d.changes[0].oldValues[2].toInt(), 10);
    }

    void editingStates()
    {
        TClientDataSet ds;
        DataPacket empty = layoutRows();
        empty.rows.clear();
        empty.fields[1].required = true;
        ds.setData(empty);
        QSignalSpy states(&ds, &TClientDataSet::stateChanged);
        ds.edit(); // on an empty set: a new record
        QCOMPARE(ds.state(), DataSetState::Insert);
        QCOMPARE(ds.recordCount(), 1);
        try {
            ds.post();
            QFAIL("posted without the required field");
        } catch (const folioman::Error &e) {
            QVERIFY(e.text().contains(QStringLiteral("gfield")));
        }
        QCOMPARE(ds.state(), DataSetState::Insert);
        int before = 0, after = 0;
        ds.beforePost = [&](TClientDataSet &d) {
            ++before;
            if (d.fieldByName(QStringLiteral("gfield"))->asString() == QLatin1String("bad"))
                throw folioman::Error(QStringLiteral("refused"));
        };
        ds.afterPost = [&](TClientDataSet &) { ++after; };
        ds.fieldByName(QStringLiteral("gfield"))->setAsString(QStringLiteral("bad"));
        QVERIFY_THROWS_EXCEPTION(folioman::Error, ds.post());
        QCOMPARE(ds.state(), DataSetState::Insert);
        ds.fieldByName(QStringLiteral("gfield"))->setAsString(QStringLiteral("good"));
        ds.post();
        QCOMPARE(before, 2);
        QCOMPARE(after, 1);
        QCOMPARE(ds.state(), DataSetState::Browse);
        QVERIFY(states.count() >= 2);

        ds.append();
        ds.cancel();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.changeCount(), 1);
        ds.edit();
        ds.fieldByName(QStringLiteral("gorder"))->setAsInteger(4);
        ds.next(); // moving posts the pending edit
        QCOMPARE(ds.state(), DataSetState::Browse);
        QCOMPARE(ds.fieldByName(QStringLiteral("gorder"))->asInteger(), 4);
        ds.deleteRecord();
        QVERIFY(ds.isEmpty());
        QVERIFY(ds.delta().changes.isEmpty()); // inserted and deleted again: nothing to send
        QVERIFY_THROWS_EXCEPTION(folioman::Error, ds.deleteRecord());
    }

    void locate_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("found"); // row_id, 0 = not found
        QTest::newRow("exact") << "gfield" << QVariantList{QStringLiteral("Oper")} << 0 << 4;
        QTest::newRow("case differs") << "gfield" << QVariantList{QStringLiteral("oper")} << 0 << 0;
        QTest::newRow("case-insensitive") << "GFIELD" << QVariantList{QStringLiteral("oper")} << int(loCaseInsensitive) << 4;
        QTest::newRow("partial") << "gfield" << QVariantList{QStringLiteral("arch")} << int(loPartialKey | loCaseInsensitive) << 1;
        QTest::newRow("partial is a prefix") << "gfield" << QVariantList{QStringLiteral("year")} << int(loPartialKey) << 0;
        QTest::newRow("chinese") << "gfield" << QVariantList{QString::fromUtf8("题名")} << 0 << 2;
        QTest::newRow("two fields") << "gorder;regdate" << QVariantList{2, QDate(2024, 1, 5)} << 0 << 4;
        QTest::newRow("null value") << "regdate" << QVariantList{QVariant()} << 0 << 3;
        QTest::newRow("number as text") << "row_id" << QVariantList{QStringLiteral("3")} << 0 << 3;
    }
    void locate()
    {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(int, found);
        TClientDataSet ds;
        ds.setData(layoutRows());
        ds.setRecNo(2);
        QCOMPARE(ds.locate(fields, values, options), found != 0);
        QCOMPARE(ds.fieldByName(QStringLiteral("row_id"))->asInteger(), found ? found : 2);
    }

    void indexSort()
    {
        TClientDataSet ds;
        ds.setData(layoutRows());
        ds.setIndexFieldNames(QStringLiteral("gorder;row_id"));
        QCOMPARE(rowIds(ds), (QList<int>{2, 3, 4, 1}));
        ds.setIndexFieldNames(QStringLiteral("gorder DESC;row_id"));
        QCOMPARE(rowIds(ds), (QList<int>{1, 3, 4, 2}));
        ds.setIndexFieldNames(QStringLiteral("regdate")); // Null first, ties keep their order
        QCOMPARE(rowIds(ds), (QList<int>{3, 2, 1, 4}));
        ds.addIndex(QStringLiteral("px"), QStringLiteral("gfield"), QStringLiteral("gfield"));
        ds.setIndexName(QStringLiteral("px"));
        QCOMPARE(ds.indexFieldNames(), QString());
        QCOMPARE(rowIds(ds), (QList<int>{2, 3, 4, 1})); // by code point, descending
        // a posted record moves to its place in the index and stays current
        ds.first();
        ds.edit();
        ds.fieldByName(QStringLiteral("gfield"))->setAsString(QStringLiteral("AAA"));
        ds.post();
        QCOMPARE(ds.recNo(), 4);
        QCOMPARE(ds.fieldByName(QStringLiteral("row_id"))->asInteger(), 2);
        ds.append();
        ds.fieldByName(QStringLiteral("row_id"))->setAsInteger(9);
        ds.fieldByName(QStringLiteral("gfield"))->setAsString(QStringLiteral("zzz"));
        ds.post();
        QCOMPARE(ds.recNo(), 1);
        ds.deleteIndex(QStringLiteral("px"));
        QCOMPARE(rowIds(ds), (QList<int>{1, 2, 3, 4, 9}));
        QVERIFY_THROWS_EXCEPTION(folioman::Error, ds.setIndexName(QStringLiteral("px")));
        QVERIFY_THROWS_EXCEPTION(folioman::Error, ds.setIndexFieldNames(QStringLiteral("nosuch")));
    }

    // Texts are ordered by their UTF-16 code units however long their shared start is, with
    // Null first, a shorter text before its own continuations, units above 0x7FFF after the
    // ASCII ones, and ties in storage order.
    void indexSortTexts_data()
    {
        QTest::addColumn<QStringList>("texts"); // "<null>" stands for Null
        QTest::addColumn<QList<int>>("order");  // positions, ascending
        QTest::newRow("shared start") << QStringList{"文书档案10", "文书档案9", "文书档案100", "文书档案1"}
                                      << QList<int>{3, 0, 2, 1};
        QTest::newRow("past four units")
            << QStringList{"WS-2024-0001-b", "WS-2024-0001-a", "WS-2024-0001", "WS-2024-0001-a"}
            << QList<int>{2, 1, 3, 0};
        QTest::newRow("null and empty") << QStringList{"b", "<null>", "", "a", "<null>"}
                                        << QList<int>{1, 4, 2, 3, 0};
        QTest::newRow("high units") << QStringList{QString::fromUtf8("\xf0\xa0\x80\x80"), "z", "\u9fa5", "\uffff"}
                                    << QList<int>{1, 2, 0, 3};
        QTest::newRow("all equal") << QStringList{"同", "同", "同"} << QList<int>{0, 1, 2};
    }
    void indexSortTexts()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, order);
        DataPacket p;
        FieldDef id;
        id.name = QStringLiteral("pos");
        id.type = FieldType::Integer;
        FieldDef text;
        text.name = QStringLiteral("t");
        text.type = FieldType::String;
        p.fields = {id, text};
        for (int i = 0; i < texts.size(); ++i)
            p.rows.append(Row{i, texts[i] == QLatin1String("<null>") ? QVariant() : QVariant(texts[i])});
        TClientDataSet ds;
        ds.setData(p);
        const auto positions = [&ds] {
            QList<int> out;
            for (ds.first(); !ds.eof(); ds.next())
                out.append(ds.fieldByName(QStringLiteral("pos"))->asInteger());
            return out;
        };
        ds.setIndexFieldNames(QStringLiteral("t"));
        QCOMPARE(positions(), order);
        // Descending reverses the keys but keeps ties in storage order.
        ds.setIndexFieldNames(QStringLiteral("t DESC;pos"));
        QList<int> reversed = order;
        std::reverse(reversed.begin(), reversed.end());
        QList<int> expected;
        for (int i = 0; i < reversed.size();) {
            int j = i;
            while (j < reversed.size() && texts[reversed[j]] == texts[reversed[i]])
                ++j;
            QList<int> tie = reversed.mid(i, j - i);
            std::sort(tie.begin(), tie.end());
            expected += tie;
            i = j;
        }
        QCOMPARE(positions(), expected);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("equal number") << "gorder = 2" << false << QList<int>{3, 4};
        QTest::newRow("text") << "gfield = 'Oper'" << false << QList<int>{4};
        QTest::newRow("text case") << "gfield = 'oper'" << true << QList<int>{4};
        QTest::newRow("like") << "gfield LIKE 'arch%'" << true << QList<int>{1, 3};
        QTest::newRow("like one char") << "gfield like '_per'" << false << QList<int>{4};
        QTest::newRow("chinese like") << "[gfield] LIKE '%名'" << false << QList<int>{2};
        QTest::newRow("and or") << "gorder >= 2 and (flag = 1 or row_id = 4)" << false << QList<int>{1, 3, 4};
        QTest::newRow("not") << "not gorder = 2" << false << QList<int>{1, 2};
        QTest::newRow("null") << "regdate IS NULL" << false << QList<int>{3};
        QTest::newRow("not null") << "flag is not null AND row_id <> 1" << false << QList<int>{2, 3};
        QTest::newRow("date as text") << "regdate > '2023-12-31'" << false << QList<int>{1, 4};
        QTest::newRow("quote inside") << "gfield = 'it''s'" << false << QList<int>{};
    }
    void filter()
    {
        QFETCH(QString, expression);
        QFETCH(bool, caseInsensitive);
        QFETCH(QList<int>, ids);
        TClientDataSet ds;
        ds.setData(layoutRows());
        ds.filterCaseInsensitive = caseInsensitive;
        ds.setFilter(expression);
        ds.setFiltered(true);
        QCOMPARE(rowIds(ds), ids);
        ds.setFiltered(false);
        QCOMPARE(ds.recordCount(), 4);
    }

    void filterCallbackAndErrors()
    {
        TClientDataSet ds;
        ds.setData(layoutRows());
        ds.onFilterRecord = [](TClientDataSet &d) { return d.fieldByName(QStringLiteral("row_id"))->asInteger() % 2 == 0; };
        ds.setFiltered(true);
        QCOMPARE(rowIds(ds), (QList<int>{2, 4}));
        ds.setFilter(QStringLiteral("gorder = 2"));
        QCOMPARE(rowIds(ds), (QList<int>{4}));
        // a posted record that leaves the filter leaves the view
        ds.first();
        ds.edit();
        ds.fieldByName(QStringLiteral("gorder"))->setAsInteger(3);
        ds.post();
        QVERIFY(ds.isEmpty());
        for (const char *bad : {"gorder =", "nosuch = 1", "gorder = 'x", "(gorder = 1", "gorder ~ 1", "gorder = 1 garbage"})
            QVERIFY_THROWS_EXCEPTION(folioman::Error, ds.setFilter(QString::fromUtf8(bad)));
    }

    void bookmarks()
    {
        TClientDataSet ds;
        ds.setData(layoutRows());
        ds.setRecNo(3);
        const TClientDataSet::Bookmark b = ds.bookmark();
        ds.setIndexFieldNames(QStringLiteral("gfield"));
        ds.first();
        ds.gotoBookmark(b);
        QCOMPARE(ds.fieldByName(QStringLiteral("row_id"))->asInteger(), 3);
        QVERIFY(ds.bookmarkValid(b));
        ds.deleteRecord();
        QVERIFY(!ds.bookmarkValid(b));
        QVERIFY_THROWS_EXCEPTION(folioman::Error, ds.gotoBookmark(b));
        ds.undoLastChange();
        ds.first();
        ds.gotoBookmark(b);
        QCOMPARE(ds.fieldByName(QStringLiteral("row_id"))->asInteger(), 3);
    }

    void eventsAndDisabledControls()
    {
        TClientDataSet ds;
        ds.setData(layoutRows());
        int scrolls = 0;
        ds.afterScroll = [&](TClientDataSet &) { ++scrolls; };
        QStringList changes;
        ds.fieldByName(QStringLiteral("gorder"))->onChange = [&](TField &f) { changes.append(f.asString()); };
        QSignalSpy resets(&ds, &TClientDataSet::dataSetReset);
        QSignalSpy rows(&ds, &TClientDataSet::rowChanged);
        QSignalSpy moves(&ds, &TClientDataSet::currentRowChanged);

        ds.disableControls();
        ds.disableControls();
        ds.first();
        while (!ds.eof()) {
            ds.edit();
            ds.fieldByName(QStringLiteral("gorder"))->setAsInteger(ds.recNo() * 10);
            ds.post();
            ds.next();
        }
        ds.setIndexFieldNames(QStringLiteral("gorder DESC"));
        ds.enableControls();
        QCOMPARE(resets.count() + rows.count() + moves.count(), 0);
        ds.enableControls();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(moves.count(), 1);
        QCOMPARE(rows.count(), 0);
        QCOMPARE(scrolls, 3); // events still run while the controls are disabled
        QCOMPARE(changes, (QStringList{"10", "20", "30", "40"}));

        ds.first();
        ds.edit();
        ds.fieldByName(QStringLiteral("flag"))->setAsBoolean(false);
        QCOMPARE(rows.count(), 1);
        ds.cancel();
        QCOMPARE(ds.changeCount(), 4);
    }

    void fetchesPacketsOnDemand()
    {
        DataPacket all = layoutRows();
        int served = 0;
        TClientDataSet ds;
        ds.packetRecords = 2;
        ds.fetchPacket = [&](int count) {
            DataPacket p{all.fields, all.rows.mid(served, count)};
            served += int(p.rows.size());
            return p;
        };
        ds.setData(DataPacket{all.fields, all.rows.mid(0, 2)});
        served = 2;
        QVERIFY(ds.hasMoreRecords());
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(rowIds(ds), (QList<int>{1, 2, 3, 4})); // Next past the end fetched the rest
        QVERIFY(!ds.hasMoreRecords());
    }
};

FOLIOMAN_TEST_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"
