#include "Error.h"
#include "FlatRows.h"
#include "PacketCodec.h"
#include "TestSupport.h"
#include "ZoneCases.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

#include <cstring>
#include <limits>

using namespace folioman::data;

namespace {

FieldDef fd(const char *name, FieldType type, int size = 0)
{
    FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.size = size;
    return f;
}

QByteArray sampleBlob()
{
    QByteArray b;
    for (int i = 0; i < 100; ++i)
        b.append(char(i * 7));
    b[0] = '\x00';
    b[1] = '\x27';
    b[2] = '\x5C';
    return b;
}

DataPacket allTypes()
{
    DataPacket p;
    p.fields = {fd("row_id", FieldType::Integer), fd("big", FieldType::LargeInt), fd("f", FieldType::Float),
                fd("money", FieldType::Bcd),      fd("题名", FieldType::String, 40), fd("note", FieldType::Memo),
                fd("pic", FieldType::Blob),       fd("d", FieldType::Date),        fd("t", FieldType::Time),
                fd("dt", FieldType::DateTime),    fd("ok", FieldType::Boolean)};
    p.fields[0].key = true;
    p.fields[0].autoInc = true;
    p.fields[0].readOnly = true;
    p.fields[4].required = true;
    p.fields[4].table = QStringLiteral("dboper");
    p.rows.append(Row{-2147483647 - 1, qint64(9007199254740993LL), 3.25, 1234.5,
                      QString::fromUtf8("档案𠀀'\\\"名"), QString::fromUtf8("第一行\n第二行"), sampleBlob(),
                      QDate(2024, 2, 29), QTime(23, 59, 58), QDateTime(QDate(1999, 12, 31), QTime(0, 0, 1)), true});
    p.rows.append(Row(11)); // every value Null
    p.rows.append(Row{0, qint64(-1), -0.5, 0.0, QString(""), QString(""), QByteArray(""), QDate(1, 1, 1),
                      QTime(0, 0, 0), QDateTime(QDate(2038, 1, 19), QTime(3, 14, 8)), false});
    return p;
}

// Same fields, same rows, every value of the same type and equal.
void verifySamePacket(const DataPacket &back, const DataPacket &p)
{
    QCOMPARE(back.fields.size(), p.fields.size());
    for (int i = 0; i < p.fields.size(); ++i) {
        QCOMPARE(back.fields[i].name, p.fields[i].name);
        QCOMPARE(back.fields[i].type, p.fields[i].type);
        QCOMPARE(back.fields[i].size, p.fields[i].size);
        QCOMPARE(back.fields[i].required, p.fields[i].required);
        QCOMPARE(back.fields[i].readOnly, p.fields[i].readOnly);
        QCOMPARE(back.fields[i].autoInc, p.fields[i].autoInc);
        QCOMPARE(back.fields[i].key, p.fields[i].key);
        QCOMPARE(back.fields[i].table, p.fields[i].table);
    }
    QCOMPARE(back.rows.size(), p.rows.size());
    for (int r = 0; r < p.rows.size(); ++r)
        for (int c = 0; c < p.fields.size(); ++c) {
            const QVariant &a = p.rows[r][c], &b = back.rows[r][c];
            QVERIFY2(a.isValid() == b.isValid(), qPrintable(QStringLiteral("row %1 col %2").arg(r).arg(c)));
            if (a.isValid()) {
                QCOMPARE(b.typeId(), a.typeId());
                QCOMPARE(b, a);
            }
        }
}

// packetFromBytes refuses what the tree decoder refuses, and reads the rest as the tree does.
// The bytes decoded into flat rows (what a client dataset loads), read back as a packet.
DataPacket flatDecoded(const QByteArray &bytes)
{
    DataPacket p;
    FlatRows rows;
    packetBytesToFlat(bytes, p.fields, rows);
    for (qint32 r = 0; r < rows.size(); ++r)
        p.rows.append(rows.row(r));
    return p;
}

// Flat rows read back as a packet's rows.
QList<Row> rowsOf(const FlatRows &rows)
{
    QList<Row> out;
    for (qint32 r = 0; r < rows.size(); ++r)
        out.append(rows.row(r));
    return out;
}

// `rows` of a packet, with the fields of another.
QByteArray piece(const QList<FieldDef> &fields, const QList<Row> &rows)
{
    return packetToBytes(DataPacket{fields, rows});
}

// One column of `type` whose rows hold `values`, written as a server writes them, except that
// a QByteArray in a string or memo column and a QString in a date, time or date-time column go
// down as a text item of just those bytes or that text, well-formed or not.
QByteArray columnBytes(FieldType type, const QVariantList &values)
{
    QByteArray bytes;
    QCborStreamWriter w(&bytes);
    writePacketHead(w, {fd("v", type)});
    w.startArray(quint64(values.size()));
    const bool text = type == FieldType::String || type == FieldType::Memo;
    const bool temporal = type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
    for (const QVariant &v : values) {
        w.startArray(1);
        if (text && v.typeId() == QMetaType::QByteArray)
            w.appendTextString(v.toByteArray().constData(), v.toByteArray().size());
        else if (temporal && v.typeId() == QMetaType::QString)
            w.append(v.toString());
        else
            encodeValue(type, v).toCbor(w);
        w.endArray();
    }
    w.endArray();
    w.endMap();
    return bytes;
}

// Empty when `a` and `b` are the very same value: doubles bit for bit (-0.0, NaN), date-times
// with their offset and daylight status, texts unit for unit.
QString strictDifference(const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return QStringLiteral("Null on one side only");
    if (!a.isValid())
        return {};
    if (a.typeId() != b.typeId())
        return QStringLiteral("types %1 and %2").arg(a.typeId()).arg(b.typeId());
    switch (a.typeId()) {
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0 ? QString() : QStringLiteral("doubles %1 and %2").arg(x).arg(y);
    }
    case QMetaType::QDateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        const bool same = x.date() == y.date() && x.time() == y.time() && x.timeSpec() == y.timeSpec()
                          && x.offsetFromUtc() == y.offsetFromUtc() && x.isDaylightTime() == y.isDaylightTime()
                          && x.toMSecsSinceEpoch() == y.toMSecsSinceEpoch();
        return same ? QString() : x.toString(Qt::ISODate) + QStringLiteral(" and ") + y.toString(Qt::ISODate);
    }
    default:
        return a == b ? QString() : QStringLiteral("%1 and %2").arg(a.toString().left(40), b.toString().left(40));
    }
}

void verifyStrictlySame(const DataPacket &back, const DataPacket &tree, const char *decoder)
{
    QCOMPARE(back.fields.size(), tree.fields.size());
    QCOMPARE(back.rows.size(), tree.rows.size());
    for (qsizetype r = 0; r < tree.rows.size(); ++r)
        for (qsizetype c = 0; c < tree.fields.size(); ++c) {
            const QString d = strictDifference(back.rows.at(r).at(c), tree.rows.at(r).at(c));
            QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("%1, row %2: %3").arg(QLatin1String(decoder)).arg(r + 1).arg(d)));
        }
}

void verifyReadAsTheTree(const QByteArray &bytes, bool readable, qsizetype rows)
{
    if (!readable) {
        QVERIFY_THROWS_EXCEPTION(folioman::Error, packetFromBytes(bytes));
        QVERIFY_THROWS_EXCEPTION(folioman::Error, flatDecoded(bytes));
        return;
    }
    const DataPacket tree = decodePacket(QCborValue::fromCbor(bytes));
    QCOMPARE(tree.fields.size(), 2);
    QCOMPARE(tree.rows.size(), rows);
    verifySamePacket(packetFromBytes(bytes), tree);
    verifySamePacket(flatDecoded(bytes), tree);
}

QCborValue withRowValue(FieldType type, const QCborValue &v)
{
    QCborMap field;
    field.insert(QStringLiteral("name"), QStringLiteral("x"));
    field.insert(QStringLiteral("type"), fieldTypeName(type));
    QCborMap m;
    m.insert(QStringLiteral("fields"), QCborArray{field});
    m.insert(QStringLiteral("rows"), QCborArray{QCborArray{v}});
    return m;
}

} // namespace

Q_DECLARE_METATYPE(folioman::data::DataPacket)
Q_DECLARE_METATYPE(folioman::data::FieldDef)

class TestPacketCodec : public QObject
{
    Q_OBJECT
private slots:
    void everyTypeRoundTrips()
    {
        const DataPacket p = allTypes();
        const DataPacket back = packetFromBytes(packetToBytes(p));
        verifySamePacket(back, p);
        if (QTest::currentTestFailed())
            return;
        verifySamePacket(flatDecoded(packetToBytes(p)), p);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(back.rows[0][6].toByteArray().size(), 100);
        QCOMPARE(back.rows[0][4].toString(), QString::fromUtf8("档案𠀀'\\\"名"));
    }

    // Date-times off the wire in local zones with awkward clock changes: the stream decoder
    // builds them without a zone lookup per value, the tree decoder as QDateTime does. Each
    // wall-clock time comes twice, so that its day is learnt and then used.
    void streamedDateTimesAsTheTreeHasThem_data()
    {
        folioman::test::addZoneRows();
    }

    void streamedDateTimesAsTheTreeHasThem()
    {
        QFETCH(QByteArray, zone);
        const QByteArray zoneBefore = qgetenv("TZ");
        folioman::test::useLocalZone(zone);
        const auto restore = qScopeGuard([&zoneBefore] { folioman::test::useLocalZone(zoneBefore); });
        QList<folioman::test::WallTime> cases;
        for (const folioman::test::WallTime &c : folioman::test::wallTimesOf(zone))
            if (c.date.year() >= 1000 && c.date.year() <= 9999) // the wire's fixed four-digit year
                cases << c << c;
        QCborArray rows;
        for (const folioman::test::WallTime &c : cases)
            rows.append(QCborArray{c.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + c.time.toString(QStringLiteral("HH:mm:ss"))});
        const QByteArray bytes = packetToBytes(DataPacket{{fd("dt", FieldType::DateTime)}, {}});
        QCborMap tree = QCborValue::fromCbor(bytes).toMap();
        tree.insert(QStringLiteral("rows"), rows);
        const QByteArray wire = tree.toCborValue().toCbor();
        const DataPacket streamed = packetFromBytes(wire);
        const DataPacket fromTree = decodePacket(tree);
        QCOMPARE(streamed.rows.size(), cases.size());
        QCOMPARE(fromTree.rows.size(), cases.size());
        for (qsizetype i = 0; i < cases.size(); ++i) {
            const QVariant &s = streamed.rows.at(i).at(0), &t = fromTree.rows.at(i).at(0);
            QCOMPARE(s.typeId(), t.typeId());
            QCOMPARE(s.typeId(), int(QMetaType::QDateTime));
            const QString difference = folioman::test::localDifference(s.toDateTime(), t.toDateTime(), cases.at(i));
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
        // flat rows keep a date-time as its word, made without an object on a learnt day
        const DataPacket flat = flatDecoded(wire);
        QCOMPARE(flat.rows.size(), cases.size());
        for (qsizetype i = 0; i < cases.size(); ++i) {
            const QVariant &f = flat.rows.at(i).at(0), &t = fromTree.rows.at(i).at(0);
            QCOMPARE(f.typeId(), int(QMetaType::QDateTime));
            const QString difference = folioman::test::localDifference(f.toDateTime(), t.toDateTime(), cases.at(i));
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
    }

    // The stream encoder is what servers answer with; the tree is what the rest of the code
    // reads and writes. Both must put the very same bytes on the wire.
    void streamedBytesMatchTheTree_data()
    {
        QTest::addColumn<DataPacket>("packet");
        QTest::addColumn<bool>("readable");
        const DataPacket all = allTypes();
        QTest::newRow("every type") << all << true;
        for (int c = 0; c < all.fields.size(); ++c) {
            DataPacket one;
            one.fields = {all.fields[c]};
            for (const Row &row : all.rows)
                one.rows.append(Row{row[c]});
            QTest::newRow(qPrintable(fieldTypeName(all.fields[c].type) + QStringLiteral(" column"))) << one << true;
        }
        DataPacket widths; // the length and integer encodings of every size
        widths.fields = {fd("n", FieldType::LargeInt), fd("s", FieldType::Memo), fd("b", FieldType::Blob),
                         fd("x", FieldType::Float)};
        const qint64 numbers[] = {0, 23, 24, 255, 256, 65535, 65536, 4294967295LL, 4294967296LL, -1, -24, -25,
                                  -257, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
        const int lengths[] = {0, 23, 24, 255, 256, 65536};
        for (int i = 0; i < 30; ++i) {
            const int n = lengths[i % 6];
            widths.rows.append(Row{numbers[i % 15], QString(n, QChar(i % 2 ? u'名' : u'a')), QByteArray(n, char(i)),
                                   i % 3 ? QVariant(1.0 / (i + 1)) : QVariant(std::numeric_limits<double>::infinity())});
        }
        QTest::newRow("widths") << widths << true;
        DataPacket noRows;
        noRows.fields = all.fields;
        QTest::newRow("no rows") << noRows << true;
        QTest::newRow("nothing") << DataPacket() << true;
        // years the fixed-width text cannot hold are written all the same (and not read back)
        DataPacket farYears;
        farYears.fields = {fd("d", FieldType::Date), fd("dt", FieldType::DateTime)};
        farYears.rows = {Row{QDate(10000, 1, 1), QDateTime(QDate(-1, 12, 31), QTime(23, 0, 5))}};
        QTest::newRow("far years") << farYears << false;
    }
    void streamedBytesMatchTheTree()
    {
        QFETCH(DataPacket, packet);
        QFETCH(bool, readable);
        const QByteArray streamed = packetToBytes(packet);
        QCOMPARE(streamed, encodePacket(packet).toCbor());
        if (readable)
            verifySamePacket(packetFromBytes(streamed), packet);
    }

    void streamRefusesWhatTheTreeRefuses_data()
    {
        QTest::addColumn<DataPacket>("packet");
        DataPacket shortRow = allTypes();
        shortRow.rows[2].removeLast();
        QTest::newRow("short row") << shortRow;
        DataPacket overflow = allTypes();
        overflow.rows[1][0] = qint64(1) << 40;
        QTest::newRow("integer overflow") << overflow;
        DataPacket fraction = allTypes();
        fraction.rows[1][0] = 1.6; // never rounded to 2
        QTest::newRow("fraction in an integer") << fraction;
    }
    void streamRefusesWhatTheTreeRefuses()
    {
        QFETCH(DataPacket, packet);
        QString treeText, streamText;
        try {
            encodePacket(packet);
        } catch (const folioman::Error &e) {
            treeText = e.text();
        }
        try {
            packetToBytes(packet);
        } catch (const folioman::Error &e) {
            streamText = e.text();
        }
        QVERIFY(!treeText.isEmpty());
        QCOMPARE(streamText, treeText);
    }

    void wireForm()
    {
        // The documented form: dates, times and date-times as text, blobs as byte strings.
        const QCborMap m = encodePacket(allTypes()).toMap();
        const QCborArray row = m.value(QStringLiteral("rows")).toArray().at(0).toArray();
        QCOMPARE(row.at(7).toString(), QStringLiteral("2024-02-29"));
        QCOMPARE(row.at(8).toString(), QStringLiteral("23:59:58"));
        QCOMPARE(row.at(9).toString(), QStringLiteral("1999-12-31T00:00:01"));
        QVERIFY(row.at(6).isByteArray());
        QCOMPARE(m.value(QStringLiteral("fields")).toArray().at(3).toMap().value(QStringLiteral("type")).toString(),
                 QStringLiteral("bcd"));
        QVERIFY(m.value(QStringLiteral("rows")).toArray().at(1).toArray().at(0).isNull());
        // a zero date read from the database is Null on the wire, not an undecodable text
        QVERIFY(encodeValue(FieldType::Date, QVariant(QDate())).isNull());
        QVERIFY(encodeValue(FieldType::DateTime, QVariant(QDateTime())).isNull());
        QVERIFY_THROWS_EXCEPTION(folioman::Error, encodeValue(FieldType::Integer, QVariant(qint64(1) << 40)));
        QVERIFY_THROWS_EXCEPTION(folioman::Error, encodeValue(FieldType::Float, QVariant(QStringLiteral("x"))));
    }

    void refusesMalformed_data()
    {
        QTest::addColumn<QCborValue>("value");
        QTest::addColumn<QString>("needle");
        QCborMap wrongCount = encodePacket(allTypes()).toMap();
        QCborArray rows = wrongCount.value(QStringLiteral("rows")).toArray();
        QCborArray short1 = rows.at(1).toArray();
        short1.removeLast();
        rows[1] = short1;
        wrongCount.insert(QStringLiteral("rows"), rows);
        QTest::newRow("short row") << QCborValue(wrongCount) << "row 2 holds 10 values for 11 fields";
        QCborMap unknown;
        unknown.insert(QStringLiteral("name"), QStringLiteral("x"));
        unknown.insert(QStringLiteral("type"), QStringLiteral("money"));
        QCborMap um;
        um.insert(QStringLiteral("fields"), QCborArray{unknown});
        um.insert(QStringLiteral("rows"), QCborArray{});
        QTest::newRow("unknown type") << QCborValue(um) << "unknown field type \"money\"";
        QTest::newRow("text in integer") << withRowValue(FieldType::Integer, QCborValue(QStringLiteral("1"))) << "integer value expected";
        QTest::newRow("integer overflow") << withRowValue(FieldType::Integer, QCborValue(qint64(1) << 40)) << "out of range";
        QTest::newRow("bytes in string") << withRowValue(FieldType::String, QCborValue(QByteArray("a"))) << "string value expected";
        QTest::newRow("bad date") << withRowValue(FieldType::Date, QCborValue(QStringLiteral("2024-02-30"))) << "date";
        QTest::newRow("short date") << withRowValue(FieldType::Date, QCborValue(QStringLiteral("2024-2-3"))) << "date";
        QTest::newRow("bad time") << withRowValue(FieldType::Time, QCborValue(QStringLiteral("24:00:00"))) << "time";
        QTest::newRow("datetime blank") << withRowValue(FieldType::DateTime, QCborValue(QStringLiteral("2024-01-01 10:00:00"))) << "date-time";
        QTest::newRow("number bool") << withRowValue(FieldType::Boolean, QCborValue(1)) << "boolean value expected";
        QTest::newRow("undefined in packet") << withRowValue(FieldType::String, QCborValue(QCborSimpleType::Undefined)) << "undefined";
        QTest::newRow("no rows") << QCborValue(QCborMap{{QStringLiteral("fields"), QCborArray{}}}) << "\"rows\"";
        QTest::newRow("not a map") << QCborValue(QCborArray{}) << "not a map";
    }
    void refusesMalformed()
    {
        QFETCH(QCborValue, value);
        QFETCH(QString, needle);
        QString treeText;
        try {
            decodePacket(value);
            QFAIL("decoded");
        } catch (const folioman::Error &e) {
            treeText = e.text();
            QVERIFY2(treeText.contains(needle), qPrintable(treeText));
        }
        // the same bytes, read straight from the stream: the same text
        try {
            packetFromBytes(value.toCbor());
            QFAIL("decoded from bytes");
        } catch (const folioman::Error &e) {
            QCOMPARE(e.text(), treeText);
        }
    }

    void refusesTruncatedAndTrailingBytes()
    {
        const QByteArray bytes = packetToBytes(allTypes());
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            QVERIFY_THROWS_EXCEPTION(folioman::Error, packetFromBytes(bytes.left(n)));
            QVERIFY_THROWS_EXCEPTION(folioman::Error, flatDecoded(bytes.left(n)));
        }
        QVERIFY_THROWS_EXCEPTION(folioman::Error, packetFromBytes(bytes + char(0)));
        QVERIFY_THROWS_EXCEPTION(folioman::Error, flatDecoded(bytes + char(0)));
    }

    // Well-formed CBOR that writePacket does not write (indefinite lengths, short floats) and
    // texts the reader must not take at face value: packetFromBytes reads them as the tree does,
    // and refuses bad UTF-8.
    void bytesReadAsTheTreeReadsThem_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        // fields [x: float, s: string], rows [[1.5, "档"], [2, "a"]] with a choice of length forms
        const auto packetBytes = [](bool definiteMap, bool definiteRows, bool definiteRow) {
            QByteArray b;
            QCborStreamWriter w(&b);
            definiteMap ? w.startMap(2) : w.startMap();
            w.append(QLatin1String("fields"));
            w.startArray(2);
            for (const char *f : {"x:float", "s:string"}) {
                const QList<QByteArray> parts = QByteArray(f).split(':');
                w.startMap(2);
                w.append(QLatin1String("name"));
                w.append(QLatin1String(parts[0]));
                w.append(QLatin1String("type"));
                w.append(QLatin1String(parts[1]));
                w.endMap();
            }
            w.endArray();
            w.append(QLatin1String("rows"));
            definiteRows ? w.startArray(2) : w.startArray();
            definiteRow ? w.startArray(2) : w.startArray();
            w.append(1.5);
            w.append(QString::fromUtf8("档"));
            w.endArray();
            w.startArray(2);
            w.append(qint64(2));
            w.append(QLatin1String("a"));
            w.endArray();
            w.endArray();
            w.endMap();
            return b;
        };
        const QByteArray plain = packetBytes(true, true, true);
        QTest::newRow("definite") << plain << true;
        QTest::newRow("indefinite map") << packetBytes(false, true, true) << true;
        QTest::newRow("indefinite rows") << packetBytes(true, false, true) << true;
        QTest::newRow("indefinite row") << packetBytes(true, true, false) << true;
        const QByteArray dbl("\xfb\x3f\xf8\0\0\0\0\0\0", 9), utf8Dang("\x63\xe6\xa1\xa3", 4);
        QVERIFY(plain.contains(dbl) && plain.contains(utf8Dang));
        QTest::newRow("half float") << QByteArray(plain).replace(dbl, QByteArray("\xf9\x3e\x00", 3)) << true;
        QTest::newRow("single float") << QByteArray(plain).replace(dbl, QByteArray("\xfa\x3f\xc0\0\0", 5)) << true;
        QTest::newRow("text U+FFFD") << QByteArray(plain).replace(utf8Dang, QByteArray("\x63\xef\xbf\xbd", 4)) << true;
        QTest::newRow("text BOM") << QByteArray(plain).replace(utf8Dang, QByteArray("\x63\xef\xbb\xbf", 4)) << true;
        QTest::newRow("chunked text") << QByteArray(plain).replace(utf8Dang, QByteArray("\x7f\x63\xe6\xa1\xa3\xff", 6)) << true;
        QTest::newRow("bad UTF-8") << QByteArray(plain).replace(utf8Dang, QByteArray("\x63\xe6\xa1\x41", 4)) << false;
        QTest::newRow("surrogate") << QByteArray(plain).replace(utf8Dang, QByteArray("\x63\xed\xa0\x80", 4)) << false;
        QTest::newRow("overlong") << QByteArray(plain).replace(utf8Dang, QByteArray("\x63\xe0\x80\xaf", 4)) << false;
    }
    void bytesReadAsTheTreeReadsThem()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        verifyReadAsTheTree(bytes, readable, 2);
    }

    // The field list of writePacket's bytes, altered into forms it never writes or into faults:
    // packetFromBytes answers what the tree decoder answers, or refuses what it refuses.
    void fieldListReadAsTheTreeReadsIt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        DataPacket p;
        p.fields = {fd("row_id", FieldType::Integer), fd("题名", FieldType::String, 40)};
        p.fields[0].key = p.fields[0].autoInc = true;
        p.fields[1].table = QStringLiteral("dboper");
        p.rows.append(Row{7, QStringLiteral("档")});
        const QByteArray plain = packetToBytes(p);
        const auto text = [](const QByteArray &t) { return char(0x60 + t.size()) + t; };
        const QByteArray name = text("题名"), table = text("table") + text("dboper");
        const QByteArray size40 = text("size") + QByteArray("\x18\x28", 2);
        const QByteArray autoincTrue = text("autoinc") + char(0xf5);
        QVERIFY(plain.contains(name) && plain.contains(table) && plain.contains(size40) && plain.contains(autoincTrue));
        const auto with = [&plain](const QByteArray &from, const QByteArray &to) { return QByteArray(plain).replace(from, to); };
        QTest::newRow("as written") << plain << true;
        QTest::newRow("name U+FFFD") << with(name, text("\xef\xbf\xbd")) << true;
        QTest::newRow("size as a long head") << with(size40, text("size") + QByteArray("\x1a\0\0\0\x28", 5)) << true;
        QTest::newRow("size negative") << with(size40, text("size") + char(0x20)) << false;
        QTest::newRow("size beyond int") << with(size40, text("size") + QByteArray("\x1a\x80\0\0\0", 5)) << false;
        QTest::newRow("size a float") << with(size40, text("size") + QByteArray("\xf9\x51\x00", 3)) << false;
        QTest::newRow("flag not boolean") << with(autoincTrue, text("autoinc") + char(0x01)) << false;
        QTest::newRow("unknown key for table") << with(table, text("tablf") + text("dboper")) << true;
        QTest::newRow("unknown type") << with(text("type") + text("string"), text("type") + text("strung")) << false;
        QTest::newRow("empty name") << with(name, text("")) << false;
        QTest::newRow("name bad UTF-8") << with(name, text("\xe9\xa2\x41")) << false;
        QTest::newRow("name not text") << with(name, QByteArray(1, char(0x40 + 6)) + "\xe9\xa2\x98\xe5\x90\x8d") << false;
        QTest::newRow("table cut short") << with(table, text("table") + char(0x66) + "dbo") << false;
        QTest::newRow("field count beyond the bytes") << with(text("fields") + char(0x82), text("fields") + char(0x9a) + QByteArray("\x7f\xff\xff\xff", 4)) << false;
    }
    void fieldListReadAsTheTreeReadsIt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        verifyReadAsTheTree(bytes, readable, 1);
    }

    // An answer in pieces, each appended to what came before, is the answer in one packet.
    void appendedPiecesMakeTheWhole_data()
    {
        QTest::addColumn<QList<int>>("cuts"); // rows in each piece after the first
        QTest::addColumn<bool>("otherCase");  // later pieces name the fields in other letter case
        QTest::newRow("three pieces") << QList<int>{2, 3} << false;
        QTest::newRow("empty pieces between") << QList<int>{0, 2, 0, 3, 0} << false;
        QTest::newRow("one row each") << QList<int>{1, 1, 1, 1, 1} << false;
        QTest::newRow("names in other case") << QList<int>{2, 3} << true;
    }
    void appendedPiecesMakeTheWhole()
    {
        QFETCH(QList<int>, cuts);
        QFETCH(bool, otherCase);
        DataPacket whole = allTypes();
        whole.rows += allTypes().rows; // 6 rows: the first piece takes what the cuts leave
        const DataPacket expected = flatDecoded(packetToBytes(whole));
        QList<FieldDef> laterFields = whole.fields;
        if (otherCase)
            for (FieldDef &f : laterFields)
                f.name = f.name.toUpper();
        int taken = int(whole.rows.size());
        for (int n : cuts)
            taken -= n;
        QVERIFY(taken >= 0);
        QList<FieldDef> fields;
        FlatRows rows;
        packetBytesToFlat(piece(whole.fields, whole.rows.mid(0, taken)), fields, rows);
        for (int n : cuts) {
            packetBytesToFlat(piece(laterFields, whole.rows.mid(taken, n)), fields, rows, FlatLoad::Append);
            taken += n;
        }
        verifySamePacket(DataPacket{fields, rowsOf(rows)}, expected);
    }

    // A piece whose fields are not the answer's is refused, and nothing of it is kept.
    void appendRefusesOtherFields_data()
    {
        QTest::addColumn<QList<FieldDef>>("fields");
        QTest::addColumn<QString>("needle");
        const QList<FieldDef> answer = allTypes().fields;
        QTest::newRow("one field fewer") << answer.mid(0, 10) << "10 fields where the answer has 11";
        QTest::newRow("one field more") << (QList<FieldDef>(answer) << fd("extra", FieldType::Integer))
                                        << "12 fields where the answer has 11";
        QList<FieldDef> renamed = answer;
        renamed[4].name = QStringLiteral("题名2");
        QTest::newRow("renamed") << renamed << "field 5 is \"题名2\" string where the answer has \"题名\" string";
        QList<FieldDef> retyped = answer;
        retyped[1].type = FieldType::Integer;
        QTest::newRow("other type") << retyped << "field 2 is \"big\" integer where the answer has \"big\" largeint";
        QList<FieldDef> swapped = answer;
        std::swap(swapped[4], swapped[5]);
        QTest::newRow("two swapped") << swapped << "field 5 is \"note\" memo";
        QTest::newRow("none") << QList<FieldDef>() << "0 fields where the answer has 11";
    }
    void appendRefusesOtherFields()
    {
        QFETCH(QList<FieldDef>, fields);
        QFETCH(QString, needle);
        const DataPacket first = allTypes();
        QList<FieldDef> held;
        FlatRows rows;
        packetBytesToFlat(packetToBytes(first), held, rows);
        // rows fit for the other fields, so that only the fields are wrong
        QList<Row> otherRows;
        for (int r = 0; r < 2; ++r)
            otherRows.append(Row(fields.size()));
        try {
            packetBytesToFlat(piece(fields, otherRows), held, rows, FlatLoad::Append);
            QFAIL("appended");
        } catch (const folioman::Error &e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("数据包无效: ")), qPrintable(e.text()));
            QVERIFY2(e.text().contains(needle), qPrintable(e.text()));
        }
        verifySamePacket(DataPacket{held, rowsOf(rows)}, first);
    }

    // A piece refused part-way, after some of its rows were taken, leaves the rows as they were,
    // and the answer can go on from there.
    void appendRefusedPartWayLeavesTheRows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const DataPacket p = allTypes();
        DataPacket longer = p;
        for (int i = 0; i < 40; ++i)
            longer.rows += p.rows;
        QByteArray overflow = packetToBytes(longer);
        // the last row's first value, 0 as one byte, becomes 2^40: out of range for an integer
        const QByteArray lastRow = QByteArray(1, char(0x8b)) + char(0x00) + char(0x20);
        QVERIFY(overflow.lastIndexOf(lastRow) > overflow.size() / 2);
        overflow.replace(overflow.lastIndexOf(lastRow), lastRow.size(),
                         QByteArray(1, char(0x8b)) + QByteArray("\x1b\0\0\1\0\0\0\0\0", 9) + char(0x20));
        QTest::newRow("integer overflow in the last row") << overflow;
        const QByteArray whole = packetToBytes(longer);
        QTest::newRow("cut in the last row") << whole.left(whole.size() - 3);
        QTest::newRow("a byte after the end") << whole + char(0);
        QByteArray badText = whole;
        const QByteArray note = QByteArray("\xe8\xa1\x8c", 3); // 行, in a memo three rows from the end
        badText[badText.lastIndexOf(note) + 2] = 'A';
        QTest::newRow("bad UTF-8 near the end") << badText;
    }
    void appendRefusedPartWayLeavesTheRows()
    {
        QFETCH(QByteArray, bytes);
        const DataPacket p = allTypes();
        QList<FieldDef> fields;
        FlatRows rows;
        packetBytesToFlat(packetToBytes(p), fields, rows);
        QVERIFY_THROWS_EXCEPTION(folioman::Error, packetBytesToFlat(bytes, fields, rows, FlatLoad::Append));
        verifySamePacket(DataPacket{fields, rowsOf(rows)}, p);
        if (QTest::currentTestFailed())
            return;
        packetBytesToFlat(packetToBytes(p), fields, rows, FlatLoad::Append);
        DataPacket twice = p;
        twice.rows += p.rows;
        verifySamePacket(DataPacket{fields, rowsOf(rows)}, twice);
    }

    // Every cut of a piece is refused, and no cut leaves a row of it behind; a refused new
    // answer leaves the one held as it was.
    void refusedPiecesLeaveNothing()
    {
        const DataPacket p = allTypes();
        const QByteArray bytes = packetToBytes(p);
        QList<FieldDef> fields;
        FlatRows rows;
        packetBytesToFlat(bytes, fields, rows);
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            QVERIFY_THROWS_EXCEPTION(folioman::Error, packetBytesToFlat(bytes.left(n), fields, rows, FlatLoad::Append));
            QVERIFY_THROWS_EXCEPTION(folioman::Error, packetBytesToFlat(bytes.left(n), fields, rows));
            QCOMPARE(rows.size(), p.rows.size());
        }
        verifySamePacket(DataPacket{fields, rowsOf(rows)}, p);
    }

    // Awkward values off the wire: what the tree decoder makes of them, the stream decoder and
    // the flat rows (whole, or in two pieces) make too, to the bit; what it refuses, they refuse.
    // Each list goes down twice, so that days and buffers seen once are seen again.
    void awkwardValuesAsTheTreeHasThem_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("readable");
        const auto row = [](const char *name, FieldType type, const QVariantList &values, bool readable = true) {
            QTest::newRow(name) << int(type) << values << readable;
        };
        const auto utf8 = [](const char *s) { return QVariant(QByteArray(s)); };
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        row("integers", FieldType::Integer,
            {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0, -1, 23, 24, -25, QVariant()});
        row("big integers", FieldType::LargeInt,
            {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), qint64(9007199254740993LL),
             qint64(-9007199254740993LL), qint64(4294967296LL), QVariant()});
        row("doubles", FieldType::Float,
            {0.1, 1e300, -1e300, -0.0, 0.0, 5e-324, std::numeric_limits<double>::max(), inf, -inf, nan, 1.0 / 3,
             QVariant()});
        row("bcd", FieldType::Bcd, {1234.5678, -0.01, 1e15, QVariant()});
        row("booleans", FieldType::Boolean, {true, false, QVariant()});
        QVariantList texts{utf8(""), utf8("a"), QString(100000, u'档').toUtf8(), utf8("档案管理系统"),
                           utf8("\xf0\x9f\x98\x80\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd"), // emoji, one with a skin tone
                           utf8("\xf0\xa0\x80\x80\xf0\xaa\x9a\xa5"),             // beyond the BMP: 𠀀𪚥
                           utf8("\xf4\x8f\xbf\xbf"),                             // U+10FFFF
                           utf8("\xef\xbf\xbd"),                                  // U+FFFD itself
                           utf8("a\xef\xbf\xbd" "b"), utf8("\xef\xbf\xbf\xef\xbf\xbe\xef\xb7\x90"), // noncharacters
                           utf8("\xef\xbb\xbf"), utf8("\xef\xbb\xbf\xef\xbb\xbf" "a"), // a leading BOM is dropped
                           utf8("a\xef\xbb\xbf"), QByteArray("nul\0inside", 10), utf8("\t\r\n\x7f"),
                           utf8("\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xf0\x90\x80\x80"), // the smallest forms
                           utf8("abcdefg\xe6\xa1\xa3"), utf8("abcdefgh\xe6\xa1\xa3"), // at the 8-byte blocks
                           utf8("abcdefghi\xe6\xa1\xa3" "abcdefgh"), utf8("\xe6\xa1\xa3" "abcdefghijklmnop"),
                           QVariant()};
        row("texts", FieldType::String, texts);
        row("memo texts", FieldType::Memo, texts);
        // every text ends where the buffer has to grow
        QVariantList growth{utf8("a")};
        for (int n = 1; n <= 4096; n *= 2)
            growth << QByteArray(n, 'a') << QString(n, u'名').toUtf8();
        row("texts at the buffer's growth", FieldType::String, growth);
        const struct
        {
            const char *name;
            const char *bytes;
        } badTexts[] = {
            {"overlong two bytes", "\xc0\xaf"},       {"overlong three bytes", "\xe0\x80\xaf"},
            {"overlong four bytes", "\xf0\x80\x80\xaf"}, {"high surrogate", "\xed\xa0\x80"},
            {"low surrogate", "\xed\xbf\xbf"},        {"surrogate pair", "\xed\xa0\xbd\xed\xb8\x80"},
            {"beyond U+10FFFF", "\xf4\x90\x80\x80"},  {"lead byte F5", "\xf5\x80\x80\x80"},
            {"byte FF", "\xff"},                      {"stray continuation", "a\x80"},
            {"cut short", "\xe6\xa1"},                {"four bytes cut short", "\xf0\x9f\x98"},
            {"lead before ASCII", "\xc3" "A"},          {"bad after a block", "abcdefgh\xff"},
            {"BOM then bad", "\xef\xbb\xbf\x80"},
        };
        for (const auto &t : badTexts)
            row(t.name, FieldType::String, {utf8("good"), utf8(t.bytes)}, false);
        row("blobs", FieldType::Blob,
            {QByteArray(""), QByteArray("\0\x27\x5c", 3), QByteArray(100000, '\xff'), QByteArray(), QVariant()});
        row("dates", FieldType::Date,
            {QDate(1, 1, 1), QDate(9999, 12, 31), QDate(1582, 10, 10), QDate(1969, 12, 31), QDate(1970, 1, 1),
             QDate(2024, 2, 29), QDate(2000, 2, 29), QDate(1900, 2, 28), QDate(1600, 2, 29), QVariant()});
        for (const char *bad : {"1900-02-29", "2023-02-29", "2024-04-31", "2024-00-10", "2024-13-01", "2024-01-00",
                                "2024-01-32", "0000-01-01", "2024-1-01", "2024/01/01", "2024-01-01 "})
            row(bad, FieldType::Date, {QDate(2024, 1, 1), QString::fromLatin1(bad)}, false);
        row("times", FieldType::Time, {QTime(0, 0), QTime(23, 59, 59), QTime(12, 0), QVariant()});
        for (const char *bad : {"24:00:00", "23:60:00", "23:59:60", "1:00:00", "12-00-00"})
            row(bad, FieldType::Time, {QTime(1, 0), QString::fromLatin1(bad)}, false);
        row("date-times", FieldType::DateTime,
            {QDateTime(QDate(1000, 1, 1), QTime(0, 0)), QDateTime(QDate(1900, 1, 1), QTime(12, 30, 5)),
             QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59)), QDateTime(QDate(1970, 1, 1), QTime(0, 0)),
             QDateTime(QDate(2038, 1, 19), QTime(3, 14, 8)), QDateTime(QDate(2024, 6, 1), QTime(0, 0)),
             QDateTime(QDate(2024, 6, 1), QTime(23, 59, 59)), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)),
             QVariant()});
        for (const char *bad : {"2024-02-30T10:00:00", "2024-01-01T24:00:00", "2024-01-01 10:00:00", "2024-01-01T10:00"})
            row(bad, FieldType::DateTime, {QDateTime(QDate(2024, 1, 1), QTime(1, 0)), QString::fromLatin1(bad)}, false);
    }
    void awkwardValuesAsTheTreeHasThem()
    {
        QFETCH(int, type);
        QFETCH(QVariantList, values);
        QFETCH(bool, readable);
        const QByteArray bytes = columnBytes(FieldType(type), values + values);
        DataPacket tree;
        bool treeRefused = false;
        try {
            QCborParserError error;
            const QCborValue value = QCborValue::fromCbor(bytes, &error);
            if (error.error != QCborError::NoError)
                throw folioman::Error(error.errorString());
            tree = decodePacket(value);
        } catch (const folioman::Error &) {
            treeRefused = true;
        }
        QCOMPARE(!treeRefused, readable);
        if (!readable) {
            QVERIFY_THROWS_EXCEPTION(folioman::Error, packetFromBytes(bytes));
            QVERIFY_THROWS_EXCEPTION(folioman::Error, flatDecoded(bytes));
            return;
        }
        QCOMPARE(tree.rows.size(), 2 * values.size());
        verifyStrictlySame(packetFromBytes(bytes), tree, "stream");
        verifyStrictlySame(flatDecoded(bytes), tree, "flat");
        QList<FieldDef> fields;
        FlatRows rows;
        packetBytesToFlat(columnBytes(FieldType(type), values), fields, rows);
        packetBytesToFlat(columnBytes(FieldType(type), values), fields, rows, FlatLoad::Append);
        verifyStrictlySame(DataPacket{fields, rowsOf(rows)}, tree, "flat in two pieces");
        // and the tree's rows stored flat one by one, as a dataset loads a packet
        FlatRows loaded;
        loaded.reset(tree.fields);
        for (const Row &r : tree.rows)
            loaded.append(r);
        verifyStrictlySame(DataPacket{tree.fields, rowsOf(loaded)}, tree, "loaded");
    }

    void deltaRoundTripKeepsAssignedAndNull()
    {
        Delta d;
        d.fields = allTypes().fields;
        const Row full = allTypes().rows[0];
        DeltaChange ins{ChangeKind::Insert, {}, full, QList<bool>(11, true)};
        ins.assigned[0] = false;
        ins.newValues[0] = QVariant();
        DeltaChange mod{ChangeKind::Modify, full, Row(11), QList<bool>(11, false)};
        mod.assigned[4] = true;
        mod.newValues[4] = QString::fromUtf8("新题名");
        mod.assigned[5] = true; // assigned Null
        DeltaChange del{ChangeKind::Delete, full, {}, {}};
        d.changes = {ins, mod, del};

        const Delta back = deltaFromBytes(deltaToBytes(d));
        QCOMPARE(back.changes.size(), 3);
        QCOMPARE(back.changes[0].kind, ChangeKind::Insert);
        QVERIFY(!back.changes[0].isAssigned(0));
        QVERIFY(back.changes[0].isAssigned(6));
        QCOMPARE(back.changes[0].newValues[6].toByteArray(), sampleBlob());
        QCOMPARE(back.changes[1].kind, ChangeKind::Modify);
        QCOMPARE(back.changes[1].oldValues, full);
        QCOMPARE(back.changes[1].assigned, mod.assigned);
        QCOMPARE(back.changes[1].newValues[4].toString(), QString::fromUtf8("新题名"));
        QVERIFY(!back.changes[1].newValues[5].isValid());
        QCOMPARE(back.changes[2].kind, ChangeKind::Delete);
        QCOMPARE(back.changes[2].oldValues, full);

        // undefined travels as undefined, an assigned Null as null
        const QCborArray wireNew = encodeDelta(d).toMap().value(QStringLiteral("changes")).toArray().at(1).toMap()
                                       .value(QStringLiteral("new")).toArray();
        QVERIFY(wireNew.at(0).isUndefined());
        QVERIFY(wireNew.at(5).isNull());
    }

    void deltaRefusesMalformed()
    {
        Delta d;
        d.fields = allTypes().fields;
        d.changes = {DeltaChange{ChangeKind::Delete, allTypes().rows[0], {}, {}}};
        QCborMap m = encodeDelta(d).toMap();
        QCborArray changes = m.value(QStringLiteral("changes")).toArray();
        QCborMap c = changes.at(0).toMap();
        QCborArray old = c.value(QStringLiteral("old")).toArray();
        old.append(1);
        c.insert(QStringLiteral("old"), old);
        changes[0] = c;
        m.insert(QStringLiteral("changes"), changes);
        try {
            decodeDelta(m);
            QFAIL("decoded");
        } catch (const folioman::Error &e) {
            QVERIFY2(e.text().contains(QStringLiteral("old values of change 1 holds 12 values for 11 fields")), qPrintable(e.text()));
        }
        c.insert(QStringLiteral("kind"), QStringLiteral("upsert"));
        changes[0] = c;
        m.insert(QStringLiteral("changes"), changes);
        QVERIFY_THROWS_EXCEPTION(folioman::Error, decodeDelta(m));
        const QByteArray bytes = deltaToBytes(d);
        for (qsizetype n = 0; n < bytes.size(); n += 7)
            QVERIFY_THROWS_EXCEPTION(folioman::Error, deltaFromBytes(bytes.left(n)));
    }

    // Random damage to valid bytes: the decoders either answer or throw folioman::Error.
    void fuzz()
    {
        QRandomGenerator rng(20261227);
        Delta d;
        d.fields = allTypes().fields;
        d.changes = {DeltaChange{ChangeKind::Modify, allTypes().rows[0], allTypes().rows[2], QList<bool>(11, true)}};
        const QByteArray seeds[2] = {packetToBytes(allTypes()), deltaToBytes(d)};
        int refused = 0, accepted = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray b = seeds[round % 2];
            const int edits = 1 + int(rng.bounded(4));
            for (int e = 0; e < edits; ++e) {
                const int pos = int(rng.bounded(int(b.size())));
                switch (rng.bounded(3)) {
                case 0: b[pos] = char(rng.bounded(256)); break;
                case 1: b.remove(pos, 1 + int(rng.bounded(8))); break;
                default: b.insert(pos, char(rng.bounded(256))); break;
                }
            }
            try {
                if (round % 2 == 0) {
                    // what the stream decoder takes, the tree decoder reads the same way, and
                    // the flat decoder takes and refuses the same
                    bool flatRefused = false;
                    DataPacket flat;
                    try {
                        flat = flatDecoded(b);
                    } catch (const folioman::Error &) {
                        flatRefused = true;
                    }
                    DataPacket p;
                    try {
                        p = packetFromBytes(b);
                    } catch (const folioman::Error &) {
                        QVERIFY(flatRefused);
                        throw;
                    }
                    QVERIFY(!flatRefused);
                    verifySamePacket(p, decodePacket(QCborValue::fromCbor(b)));
                    verifySamePacket(flat, p);
                    if (QTest::currentTestFailed())
                        return;
                    ++accepted;
                } else {
                    deltaFromBytes(b);
                }
            } catch (const folioman::Error &) {
                ++refused;
            }
        }
        QVERIFY(refused > 1000); // most damage is seen; none of it crashes
        QVERIFY(accepted > 20);  // and the equality above was put to the test
    }
};

FOLIOMAN_TEST_MAIN(TestPacketCodec)
#include "tst_packetcodec.moc"
