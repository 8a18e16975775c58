#include "PacketCodec.h"

#include "Error.h"
#include "FlatRows.h"
#include "LocalDateTime.h"
#include "Utf8.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace folioman::data {

namespace {

struct TypeName
{
    FieldType type;
    const char *name;
};

constexpr std::array<TypeName, 11> typeNames{{
    {FieldType::Integer, "integer"}, {FieldType::LargeInt, "largeint"}, {FieldType::Float, "float"},
    {FieldType::Bcd, "bcd"},         {FieldType::String, "string"},     {FieldType::Memo, "memo"},
    {FieldType::Blob, "blob"},       {FieldType::Date, "date"},         {FieldType::Time, "time"},
    {FieldType::DateTime, "datetime"}, {FieldType::Boolean, "boolean"},
}};

const QString dateFormat = QStringLiteral("yyyy-MM-dd");

[[noreturn]] void fail(const QString &what)
{
    throw Error(QStringLiteral("数据包无效: ") + what);
}

QString cborKindName(const QCborValue &v)
{
    switch (v.type()) {
    case QCborValue::Integer: return QStringLiteral("integer");
    case QCborValue::Double: return QStringLiteral("float");
    case QCborValue::String: return QStringLiteral("text");
    case QCborValue::ByteArray: return QStringLiteral("bytes");
    case QCborValue::Array: return QStringLiteral("array");
    case QCborValue::Map: return QStringLiteral("map");
    case QCborValue::True:
    case QCborValue::False: return QStringLiteral("boolean");
    case QCborValue::Null: return QStringLiteral("null");
    case QCborValue::Undefined: return QStringLiteral("undefined");
    default: return QStringLiteral("CBOR type %1").arg(int(v.type()));
    }
}

[[noreturn]] void wrongValue(FieldType type, const QCborValue &v)
{
    fail(QStringLiteral("%1 value expected, got %2").arg(fieldTypeName(type), cborKindName(v)));
}

// Fixed-width parsing and formatting by hand: QDate::fromString with a format is several
// times slower, and a packet can hold hundreds of thousands of dates. The tree's texts are
// UTF-16 and make a QDate or QTime; the stream decoder reads the wire's bytes (ASCII) straight
// into a Julian day and milliseconds (wireDate, wireTime), refusing exactly what QDate and QTime
// would take as invalid.
template <typename Ch>
int digits(const Ch *s, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const auto c = s[i];
        if (c < Ch('0') || c > Ch('9'))
            return -1;
        v = v * 10 + int(c - Ch('0'));
    }
    return v;
}

// QDate and QTime come out invalid for out-of-range parts.
template <typename Ch>
QDate parseDate(const Ch *s, qsizetype n)
{
    if (n != 10 || s[4] != Ch('-') || s[7] != Ch('-'))
        return QDate();
    const int y = digits(s, 4), m = digits(s + 5, 2), d = digits(s + 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return QDate();
    return QDate(y, m, d);
}

template <typename Ch>
QTime parseTime(const Ch *s, qsizetype n)
{
    if (n != 8 || s[2] != Ch(':') || s[5] != Ch(':'))
        return QTime();
    const int h = digits(s, 2), m = digits(s + 3, 2), sec = digits(s + 6, 2);
    if (h < 0 || m < 0 || sec < 0)
        return QTime();
    return QTime(h, m, sec);
}

// The wire's date as a Julian day, for the stream decoder; false where QDate(y, m, d) would be
// invalid (there is no year 0).
bool wireDate(const char *s, qsizetype n, qint64 &julianDay)
{
    if (n != 10 || s[4] != '-' || s[7] != '-')
        return false;
    const int y = digits(s, 4), m = digits(s + 5, 2), d = digits(s + 8, 2);
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return false;
    static constexpr int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    static constexpr int daysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const auto year = unsigned(y);
    const int leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0;
    if (d > monthDays[m - 1] + (m == 2 ? leap : 0))
        return false;
    // Gregorian days from the day before 0001-01-01, Julian day 1721425
    const unsigned past = year - 1;
    julianDay = 1721425 + qint64(365 * past + past / 4 - past / 100 + past / 400) + daysBefore[m - 1]
                + (m > 2 ? leap : 0) + d;
    return true;
}

// The last date read and its Julian day: a column's dates, and above all the days of its
// date-times, come again row after row.
struct DateMemo
{
    char text[10] = {};
    qint64 julianDay = 0;
    bool known = false;

    bool read(const char *s, qint64 &day)
    {
        if (known && std::memcmp(text, s, sizeof text) == 0) {
            day = julianDay;
            return true;
        }
        if (!wireDate(s, sizeof text, day))
            return false;
        std::memcpy(text, s, sizeof text);
        julianDay = day;
        known = true;
        return true;
    }
};

bool wireTime(const char *s, qsizetype n, int &msecs)
{
    if (n != 8 || s[2] != ':' || s[5] != ':')
        return false;
    const int h = digits(s, 2), m = digits(s + 3, 2), sec = digits(s + 6, 2);
    if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59)
        return false;
    msecs = ((h * 60 + m) * 60 + sec) * 1000;
    return true;
}

// A date, time or date-time from its wire text; an invalid QVariant when the text is none.
template <typename Ch>
QVariant parseTemporal(FieldType type, const Ch *s, qsizetype n)
{
    switch (type) {
    case FieldType::Date: {
        const QDate d = parseDate(s, n);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Time: {
        const QTime t = parseTime(s, n);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    default: {
        const QDate d = n == 19 && s[10] == Ch('T') ? parseDate(s, 10) : QDate();
        const QTime t = d.isValid() ? parseTime(s + 11, 8) : QTime();
        if (!t.isValid())
            return QVariant();
        return QVariant(QDateTime(d, t));
    }
    }
}

QVariant parseTemporal(FieldType type, const QString &s)
{
    return parseTemporal(type, reinterpret_cast<const char16_t *>(s.constData()), s.size());
}

void putDigits(char *out, int value, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

// The wire text of dates and times, written into a buffer on the stack: a packet can hold
// hundreds of thousands of them, and a QString each costs more than the rest of the value.
struct TemporalText
{
    char buf[19]; // yyyy-MM-ddTHH:mm:ss
    QString wide; // only for a year outside 0..9999, which the fixed form cannot hold
    int size = 0;

    explicit TemporalText(const QDate &d) { putDate(d); }
    explicit TemporalText(const QTime &t) { putTime(t, 0); }
    explicit TemporalText(const QDateTime &dt)
    {
        putDate(dt.date());
        if (!wide.isEmpty()) {
            wide += QLatin1Char('T');
            putTime(dt.time(), 0);
            wide += QLatin1String(buf, 8);
            return;
        }
        buf[10] = 'T';
        putTime(dt.time(), 11);
    }
    // Handed to the sinks: ASCII text; both encoders write it as the same text string.
    template <typename Sink>
    auto handTo(Sink &&sink) const
    {
        return wide.isEmpty() ? sink(QLatin1String(buf, size)) : sink(wide);
    }

private:
    void putDate(const QDate &d)
    {
        if (d.year() < 0 || d.year() > 9999) {
            wide = d.toString(dateFormat);
            return;
        }
        putDigits(buf, d.year(), 4);
        buf[4] = '-';
        putDigits(buf + 5, d.month(), 2);
        buf[7] = '-';
        putDigits(buf + 8, d.day(), 2);
        size = 10;
    }
    void putTime(const QTime &t, int at)
    {
        putDigits(buf + at, t.hour(), 2);
        buf[at + 2] = ':';
        putDigits(buf + at + 3, t.minute(), 2);
        buf[at + 5] = ':';
        putDigits(buf + at + 6, t.second(), 2);
        size = at + 8;
    }
};

// A value in its wire form, handed to `sink` as null, qint64, double, QString, QLatin1String
// (ASCII), QByteArray or bool: the tree encoder makes a QCborValue of it, the stream encoder writes it.
template <typename Sink>
auto emitValue(FieldType type, const QVariant &value, Sink &&sink)
{
    if (!value.isValid() || value.isNull())
        return sink(nullptr);
    bool ok = true;
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt: {
        const qint64 n = value.toLongLong(&ok);
        // QVariant rounds 1.6 to 2: a number that is not whole is no integer (a key of 1.6
        // must not name row 2).
        const bool fraction = (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
                              && double(n) != value.toDouble();
        if (!ok || fraction
            || (type == FieldType::Integer && (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())))
            break;
        return sink(n);
    }
    case FieldType::Float:
    case FieldType::Bcd: {
        const double d = value.toDouble(&ok);
        if (!ok)
            break;
        return sink(d);
    }
    case FieldType::String:
    case FieldType::Memo: return sink(value.toString());
    case FieldType::Blob: return sink(value.toByteArray());
    // An invalid date or time (a zero date from the database) travels as Null.
    case FieldType::Date: {
        const QDate d = value.toDate();
        return d.isValid() ? TemporalText(d).handTo(sink) : sink(nullptr);
    }
    case FieldType::Time: {
        const QTime t = value.toTime();
        return t.isValid() ? TemporalText(t).handTo(sink) : sink(nullptr);
    }
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return sink(nullptr);
        return TemporalText(dt).handTo(sink);
    }
    case FieldType::Boolean: return sink(value.toBool());
    }
    throw Error(QStringLiteral("数据包无效: \"%1\" cannot be written as %2").arg(value.toString(), fieldTypeName(type)));
}

// The attributes of a field in the order they travel; the tree and the stream encoder share it.
constexpr int kFieldAttributeCount = 8;

template <typename Put>
void putFieldAttributes(const FieldDef &f, Put &&put)
{
    put("name", f.name);
    put("type", fieldTypeName(f.type));
    put("size", qint64(f.size));
    put("required", f.required);
    put("readonly", f.readOnly);
    put("autoinc", f.autoInc);
    put("key", f.key);
    put("table", f.table);
}

QCborMap encodeField(const FieldDef &f)
{
    QCborMap m;
    putFieldAttributes(f, [&m](const char *key, const auto &value) { m.insert(QLatin1String(key), value); });
    return m;
}

bool optionalBool(const QCborMap &m, const char *key)
{
    const QCborValue v = m.value(QLatin1String(key));
    if (v.isUndefined())
        return false;
    if (!v.isBool())
        fail(QStringLiteral("field attribute \"%1\" must be a boolean").arg(QLatin1String(key)));
    return v.toBool();
}

FieldDef decodeField(const QCborValue &value, int index)
{
    if (!value.isMap())
        fail(QStringLiteral("field %1 is not a map").arg(index));
    const QCborMap m = value.toMap();
    const QCborValue name = m.value(QStringLiteral("name"));
    const QCborValue type = m.value(QStringLiteral("type"));
    if (!name.isString() || name.toString().isEmpty())
        fail(QStringLiteral("field %1 has no name").arg(index));
    if (!type.isString())
        fail(QStringLiteral("field %1 has no type").arg(index));
    FieldDef f;
    f.name = name.toString();
    f.type = fieldTypeFromName(type.toString());
    const QCborValue size = m.value(QStringLiteral("size"));
    if (!size.isUndefined()) {
        if (!size.isInteger() || size.toInteger() < 0 || size.toInteger() > std::numeric_limits<int>::max())
            fail(QStringLiteral("field %1 has an invalid size").arg(f.name));
        f.size = int(size.toInteger());
    }
    f.required = optionalBool(m, "required");
    f.readOnly = optionalBool(m, "readonly");
    f.autoInc = optionalBool(m, "autoinc");
    f.key = optionalBool(m, "key");
    const QCborValue table = m.value(QStringLiteral("table"));
    if (!table.isUndefined()) {
        if (!table.isString())
            fail(QStringLiteral("field %1 has an invalid table").arg(f.name));
        f.table = table.toString();
    }
    return f;
}

QCborArray encodeFields(const QList<FieldDef> &fields)
{
    QCborArray a;
    for (const FieldDef &f : fields)
        a.append(encodeField(f));
    return a;
}

QList<FieldDef> decodeFieldList(const QCborValue &v)
{
    if (!v.isArray())
        fail(QStringLiteral("\"fields\" is missing or not an array"));
    const QCborArray a = v.toArray();
    QList<FieldDef> fields;
    fields.reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        fields.append(decodeField(a.at(i), int(i)));
    return fields;
}

QList<FieldDef> decodeFields(const QCborMap &m)
{
    return decodeFieldList(m.value(QStringLiteral("fields")));
}

void checkRowWidth(const QList<FieldDef> &fields, const Row &row)
{
    if (row.size() != fields.size())
        throw Error(QStringLiteral("数据包无效: a row holds %1 values for %2 fields")
                        .arg(row.size()).arg(fields.size()));
}

QCborArray encodeRow(const QList<FieldDef> &fields, const Row &row, const QList<bool> *assigned)
{
    checkRowWidth(fields, row);
    QCborArray a;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (assigned && !(i < assigned->size() && assigned->at(i)))
            a.append(QCborValue(QCborSimpleType::Undefined));
        else
            a.append(encodeValue(fields.at(i).type, row.at(i)));
    }
    return a;
}

// Decodes one row; with `assigned` given, CBOR undefined marks an entry that was not assigned.
Row decodeRow(const QList<FieldDef> &fields, const QCborValue &value, const char *what, qsizetype number,
              QList<bool> *assigned)
{
    // The place is only spelled out when something is wrong: building it per row costs.
    const auto place = [&] { return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(number); };
    if (!value.isArray())
        fail(place() + QStringLiteral(" is not an array"));
    const QCborArray a = value.toArray();
    if (a.size() != fields.size())
        fail(QStringLiteral("%1 holds %2 values for %3 fields").arg(place()).arg(a.size()).arg(fields.size()));
    Row row;
    row.reserve(fields.size());
    if (assigned)
        assigned->resize(fields.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QCborValue v = a.at(i);
        if (v.isUndefined()) {
            if (!assigned)
                fail(QStringLiteral("%1, field %2: undefined is only allowed in new values")
                         .arg(place(), fields.at(i).name));
            (*assigned)[i] = false;
            row.append(QVariant());
            continue;
        }
        if (assigned)
            (*assigned)[i] = true;
        try {
            row.append(decodeValue(fields.at(i).type, v));
        } catch (const Error &e) {
            throw Error(QStringLiteral("%1 (%2, field %3)").arg(e.text(), place(), fields.at(i).name));
        }
    }
    return row;
}

// The stream decoder: reads the layout writePacket writes (a map of "fields" then "rows")
// straight from the bytes, without first building a QCborValue tree of the whole packet.
// Anything else, well formed or not, makes it give up; the general decoder then takes the
// bytes, so results and error texts are the general decoder's.
// Where the stream decoder puts the rows: a packet's row list, or flat rows. It hands a sink
// each value as it reads it: numbers, text as UTF-8 bytes (the sink judges them: false where
// they are not UTF-8), dates as Julian days, times as milliseconds of the day; endRow after
// each row.
struct PacketSink
{
    DataPacket &packet;
    Row row{};
    LocalDateTimeMaker localTimes{};

    QList<FieldDef> &fields() { return packet.fields; }
    void start(qsizetype count) { packet.rows.reserve(count); }
    void null(int) { row.append(QVariant()); }
    void int32(int, qint32 v) { row.append(QVariant(v)); }
    void int64(int, qint64 v) { row.append(QVariant(v)); }
    void real(int, double v) { row.append(QVariant(v)); }
    void boolean(int, bool v) { row.append(QVariant(v)); }
    void blob(int, const char *data, qsizetype size) { row.append(QVariant(QByteArray(data, size))); }
    bool text(int, const char *data, qsizetype size)
    {
        QString s(size, Qt::Uninitialized);
        const qsizetype units = utf8ToUtf16(data, size, reinterpret_cast<char16_t *>(s.data()));
        if (units < 0)
            return false;
        s.resize(units);
        row.append(QVariant(std::move(s)));
        return true;
    }
    void date(int, qint64 julianDay) { row.append(QVariant(QDate::fromJulianDay(julianDay))); }
    void time(int, int msecs) { row.append(QVariant(QTime::fromMSecsSinceStartOfDay(msecs))); }
    void dateTime(int, qint64 julianDay, int msecs)
    {
        row.append(QVariant(localTimes.make(QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(msecs))));
    }
    void endRow()
    {
        const qsizetype width = row.size();
        packet.rows.append(std::move(row));
        row = Row();
        row.reserve(width);
    }
};

// The fields of a packet that continues an answer must be the answer's: a row read against
// other columns would land in the wrong ones.
void checkSameFields(const QList<FieldDef> &expected, const QList<FieldDef> &got)
{
    if (got.size() != expected.size())
        fail(QStringLiteral("%1 fields where the answer has %2").arg(got.size()).arg(expected.size()));
    for (qsizetype i = 0; i < got.size(); ++i) {
        const FieldDef &e = expected.at(i), &g = got.at(i);
        if (g.name.compare(e.name, Qt::CaseInsensitive) != 0 || g.type != e.type)
            fail(QStringLiteral("field %1 is \"%2\" %3 where the answer has \"%4\" %5")
                     .arg(i + 1)
                     .arg(g.name, fieldTypeName(g.type), e.name, fieldTypeName(e.type)));
    }
}

// Rows go into `rows` value by value: from its start (Replace), or after the rows it holds,
// once the packet's fields are found to be `*continuing` (Append).
struct FlatSink
{
    QList<FieldDef> &fieldList;
    FlatRows &rows;
    const QList<FieldDef> *continuing = nullptr;
    LocalDateTimeMaker localTimes{};

    QList<FieldDef> &fields() { return fieldList; }
    void start(qsizetype count)
    {
        if (continuing)
            checkSameFields(*continuing, fieldList);
        else
            rows.reset(fieldList);
        rows.reserve(rows.size() + count);
    }
    void null(int field) { rows.putNull(field); }
    void int32(int field, qint32 v) { rows.putInt32(field, v); }
    void int64(int field, qint64 v) { rows.putInt64(field, v); }
    void real(int field, double v) { rows.putReal(field, v); }
    void boolean(int field, bool v) { rows.putBool(field, v); }
    void blob(int field, const char *data, qsizetype size) { rows.putBlob(field, data, size); }
    bool text(int field, const char *data, qsizetype size) { return rows.putUtf8(field, data, size); }
    void date(int field, qint64 julianDay) { rows.putJulianDay(field, julianDay); }
    void time(int field, int msecs) { rows.putTimeMsecs(field, msecs); }
    void dateTime(int field, qint64 julianDay, int msecs)
    {
        quint64 word = 0;
        if (localTimes.makeWord(julianDay, msecs, word))
            rows.putDateTimeWord(field, word);
        else
            rows.putAside(field, QDateTime(QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(msecs)));
    }
    void endRow() { rows.endRow(); }
};

class PacketReader
{
public:
    explicit PacketReader(const QByteArray &bytes) : m_bytes(bytes), m_reader(bytes) {}

    bool read(DataPacket &packet)
    {
        PacketSink sink{packet};
        return read(sink);
    }

    template <typename Sink>
    bool read(Sink &sink)
    {
        QList<FieldDef> &fields = sink.fields();
        if (!m_reader.isMap())
            return false;
        const bool mapLengthKnown = m_reader.isLengthKnown();
        if ((mapLengthKnown && m_reader.length() != 2) || !m_reader.enterContainer() || !key("fields") ||
            !m_reader.isArray())
            return false;
        const bool mapEnds = !mapLengthKnown; // an indefinite map closes with a break byte
        {
            // The field list in the exact form writePacketHead writes, read from the bytes: for a
            // short answer the tree the general decoder would build costs more than the rows.
            RowCursor cursor(m_bytes, m_reader.currentOffset());
            if (cursor.fields(fields) && cursor.text("rows"))
                return cursor.read(fields, sink, mapEnds);
            fields.clear();
        }
        const QCborValue fieldTree = QCborValue::fromCbor(m_reader);
        if (m_reader.lastError() != QCborError::NoError || !key("rows") || !m_reader.isArray())
            return false;
        try {
            sink.fields() = decodeFieldList(fieldTree);
        } catch (const Error &) {
            return false;
        }
        // The rows are the bulk of a packet: read them straight from the bytes (RowCursor)
        // rather than through the stream reader, whose per-item calls cost more than the values.
        RowCursor rows(m_bytes, m_reader.currentOffset());
        return rows.read(sink.fields(), sink, mapEnds);
    }

private:
    bool key(const char *expected)
    {
        QString k;
        return m_reader.hasNext() && m_reader.isString() && text(k) && k == QLatin1String(expected);
    }

    bool text(QString &out)
    {
        auto r = m_reader.readString();
        for (; r.status == QCborStreamReader::Ok; r = m_reader.readString())
            out += r.data;
        return r.status == QCborStreamReader::EndOfString;
    }

    // Reads the rows array and what follows it. Only the definite-length forms writePacket writes
    // are taken; anything else gives up, and the general decoder decides.
    class RowCursor
    {
    public:
        RowCursor(const QByteArray &bytes, qint64 offset)
            : m_p(reinterpret_cast<const uchar *>(bytes.constData()) + offset),
              m_end(reinterpret_cast<const uchar *>(bytes.constData()) + bytes.size())
        {
        }

        template <typename Sink>
        bool read(const QList<FieldDef> &fields, Sink &sink, bool mapEnds)
        {
            quint64 count = 0;
            if (!head(kArray, count))
                return false;
            const qsizetype width = fields.size();
            // every row takes at least one byte: a count beyond the input is refused below
            if (count > quint64(m_end - m_p))
                return false;
            sink.start(qsizetype(count));
            QVarLengthArray<FieldType, 32> types;
            for (const FieldDef &f : fields)
                types.append(f.type);
            for (quint64 r = 0; r < count; ++r) {
                quint64 n = 0;
                if (!head(kArray, n) || n != quint64(width))
                    return false;
                for (qsizetype i = 0; i < width; ++i) {
                    if (!value(types[i], int(i), sink))
                        return false;
                }
                sink.endRow();
            }
            if (mapEnds) {
                if (m_p == m_end || *m_p != 0xff)
                    return false;
                ++m_p;
            }
            return m_p == m_end;
        }

        // The "fields" array as writePacketHead writes it: every field a map of its eight
        // attributes in their order. Any other form (keys left out, reordered or unknown) gives
        // up, and the general decoder decides.
        bool fields(QList<FieldDef> &out)
        {
            quint64 count = 0;
            // every field takes more than one byte: a count beyond the input is refused
            if (!head(kArray, count) || count > quint64(m_end - m_p))
                return false;
            out.reserve(qsizetype(count));
            for (quint64 i = 0; i < count; ++i) {
                quint64 attributes = 0;
                FieldDef f;
                QString type;
                qint64 size = 0;
                if (!head(kMap, attributes) || attributes != quint64(kFieldAttributeCount) || !text("name") ||
                    !string(f.name) || f.name.isEmpty() || !text("type") || !string(type) || !text("size") ||
                    m_p == m_end || !integer(size) || size < 0 || size > std::numeric_limits<int>::max() ||
                    !text("required") || !boolean(f.required) || !text("readonly") || !boolean(f.readOnly) ||
                    !text("autoinc") || !boolean(f.autoInc) || !text("key") || !boolean(f.key) ||
                    !text("table") || !string(f.table))
                    return false;
                const auto known = std::find_if(typeNames.begin(), typeNames.end(),
                                                [&type](const TypeName &t) { return type == QLatin1String(t.name); });
                if (known == typeNames.end())
                    return false;
                f.type = known->type;
                f.size = int(size);
                out.append(std::move(f));
            }
            return true;
        }

        // A text item that is exactly `expected` (ASCII).
        bool text(const char *expected)
        {
            const char *data = nullptr;
            qsizetype size = 0;
            const auto n = qsizetype(std::strlen(expected));
            return span(kText, data, size) && size == n && std::memcmp(data, expected, size_t(n)) == 0;
        }

    private:
        static constexpr uchar kUnsigned = 0, kNegative = 1, kBytes = 2, kText = 3, kArray = 4, kMap = 5;

        // Text as the tree would hold it; bad UTF-8 is left to the general decoder.
        bool string(QString &out)
        {
            const char *data = nullptr;
            qsizetype size = 0;
            if (!span(kText, data, size))
                return false;
            out = QString::fromUtf8(data, size);
            return !out.contains(QChar::ReplacementCharacter);
        }

        bool boolean(bool &out)
        {
            if (m_p == m_end || (*m_p != 0xf4 && *m_p != 0xf5))
                return false;
            out = *m_p++ == 0xf5;
            return true;
        }

        // One item head of the expected major type with a definite argument.
        bool head(uchar major, quint64 &arg)
        {
            if (m_p == m_end || (*m_p >> 5) != major)
                return false;
            return argument(arg);
        }

        bool argument(quint64 &arg)
        {
            const uchar info = *m_p++ & 0x1f;
            if (info < 24) {
                arg = info;
                return true;
            }
            if (info > 27)
                return false; // reserved, or indefinite length
            const int size = 1 << (info - 24);
            if (m_end - m_p < size)
                return false;
            arg = 0;
            for (int i = 0; i < size; ++i)
                arg = (arg << 8) | m_p[i];
            m_p += size;
            return true;
        }

        // Beyond qint64 the tree holds a double, which integer fields refuse.
        bool integer(qint64 &out)
        {
            const uchar major = *m_p >> 5;
            quint64 arg = 0;
            if ((major != kUnsigned && major != kNegative) || !argument(arg) ||
                arg > quint64(std::numeric_limits<qint64>::max()))
                return false;
            out = major == kUnsigned ? qint64(arg) : -1 - qint64(arg);
            return true;
        }

        // A definite-length string's bytes, checked against the end of the input.
        bool span(uchar major, const char *&data, qsizetype &size)
        {
            quint64 n = 0;
            if (m_p != m_end && *m_p >> 5 == major && (*m_p & 0x1f) < 24) // a short one's length is in its head
                n = *m_p++ & 0x1f;
            else if (!head(major, n))
                return false;
            if (n > quint64(m_end - m_p))
                return false;
            data = reinterpret_cast<const char *>(m_p);
            size = qsizetype(n);
            m_p += n;
            return true;
        }

        // One value of a field of `type`, handed to the sink; false where the general decoder
        // must judge the bytes.
        template <typename Sink>
        bool value(FieldType type, int field, Sink &sink)
        {
            if (m_p == m_end)
                return false;
            const uchar b = *m_p;
            if (b == 0xf6) { // null
                ++m_p;
                sink.null(field);
                return true;
            }
            switch (type) {
            case FieldType::Integer: {
                qint64 n = 0;
                if (!integer(n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                    return false;
                sink.int32(field, qint32(n));
                return true;
            }
            case FieldType::LargeInt: {
                qint64 n = 0;
                if (!integer(n))
                    return false;
                sink.int64(field, n);
                return true;
            }
            case FieldType::Float:
            case FieldType::Bcd: {
                if (b == 0xfb) { // double; half and single precision are left to the general decoder
                    if (m_end - m_p < 9)
                        return false;
                    quint64 bits = 0;
                    for (int i = 1; i <= 8; ++i)
                        bits = (bits << 8) | m_p[i];
                    m_p += 9;
                    double d;
                    std::memcpy(&d, &bits, sizeof d);
                    sink.real(field, d);
                    return true;
                }
                qint64 n = 0;
                if (!integer(n))
                    return false;
                sink.real(field, double(n));
                return true;
            }
            case FieldType::Boolean:
                if (b != 0xf4 && b != 0xf5)
                    return false;
                ++m_p;
                sink.boolean(field, b == 0xf5);
                return true;
            case FieldType::Blob: {
                const char *data = nullptr;
                qsizetype size = 0;
                if (!span(kBytes, data, size))
                    return false;
                sink.blob(field, data, size);
                return true;
            }
            case FieldType::String:
            case FieldType::Memo: {
                // Text that is not well-formed UTF-8 is the general decoder's to judge.
                const char *data = nullptr;
                qsizetype size = 0;
                return span(kText, data, size) && sink.text(field, data, size);
            }
            case FieldType::Date:
            case FieldType::Time:
            case FieldType::DateTime: {
                // Parsed from the wire's bytes: the lengths are fixed and every byte is checked as
                // a digit or a separator, so no UTF-8 sequence passes for one.
                const char *data = nullptr;
                qsizetype size = 0;
                if (!span(kText, data, size))
                    return false;
                qint64 day = 0;
                int msecs = 0;
                if (type == FieldType::Date) {
                    if (size != 10 || !m_dates.read(data, day))
                        return false;
                    sink.date(field, day);
                } else if (type == FieldType::Time) {
                    if (!wireTime(data, size, msecs))
                        return false;
                    sink.time(field, msecs);
                } else {
                    if (size != 19 || data[10] != 'T' || !m_dateTimeDays.read(data, day) || !wireTime(data + 11, 8, msecs))
                        return false;
                    sink.dateTime(field, day, msecs);
                }
                return true;
            }
            }
            return false;
        }

        const uchar *m_p;
        const uchar *m_end;
        DateMemo m_dates, m_dateTimeDays;
    };

    const QByteArray &m_bytes;
    qsizetype m_size;
    QCborStreamReader m_reader;
};

QCborValue parseBytes(const QByteArray &bytes)
{
    QCborStreamReader reader(bytes);
    const QCborValue v = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError)
        fail(QStringLiteral("bad CBOR at byte %1: %2").arg(reader.currentOffset()).arg(reader.lastError().toString()));
    if (reader.currentOffset() != bytes.size())
        fail(QStringLiteral("%1 bytes after the end of the data").arg(bytes.size() - reader.currentOffset()));
    return v;
}

QString kindName(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Insert: return QStringLiteral("insert");
    case ChangeKind::Modify: return QStringLiteral("modify");
    case ChangeKind::Delete: return QStringLiteral("delete");
    }
    return {};
}

} // namespace

QString fieldTypeName(FieldType type)
{
    for (const TypeName &t : typeNames)
        if (t.type == type)
            return QLatin1String(t.name);
    return {};
}

FieldType fieldTypeFromName(const QString &name)
{
    for (const TypeName &t : typeNames)
        if (name == QLatin1String(t.name))
            return t.type;
    fail(QStringLiteral("unknown field type \"%1\"").arg(name));
}

QCborValue encodeValue(FieldType type, const QVariant &value)
{
    return emitValue(type, value, [](const auto &v) { return QCborValue(v); });
}

QVariant decodeValue(FieldType type, const QCborValue &v)
{
    if (v.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Integer: {
        if (!v.isInteger())
            wrongValue(type, v);
        const qint64 n = v.toInteger();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            fail(QStringLiteral("integer value %1 out of range").arg(n));
        return QVariant(int(n));
    }
    case FieldType::LargeInt:
        if (!v.isInteger())
            wrongValue(type, v);
        return QVariant(qint64(v.toInteger()));
    case FieldType::Float:
    case FieldType::Bcd:
        if (v.isDouble())
            return QVariant(v.toDouble());
        if (v.isInteger())
            return QVariant(double(v.toInteger()));
        wrongValue(type, v);
    case FieldType::String:
    case FieldType::Memo:
        if (!v.isString())
            wrongValue(type, v);
        return QVariant(v.toString());
    case FieldType::Blob:
        if (!v.isByteArray())
            wrongValue(type, v);
        return QVariant(v.toByteArray());
    case FieldType::Date: {
        QVariant d = v.isString() ? parseTemporal(type, v.toString()) : QVariant();
        if (!d.isValid())
            fail(QStringLiteral("date \"yyyy-MM-dd\" expected, got %1").arg(v.isString() ? v.toString() : cborKindName(v)));
        return d;
    }
    case FieldType::Time: {
        QVariant t = v.isString() ? parseTemporal(type, v.toString()) : QVariant();
        if (!t.isValid())
            fail(QStringLiteral("time \"HH:mm:ss\" expected, got %1").arg(v.isString() ? v.toString() : cborKindName(v)));
        return t;
    }
    case FieldType::DateTime: {
        QVariant dt = v.isString() ? parseTemporal(type, v.toString()) : QVariant();
        if (!dt.isValid())
            fail(QStringLiteral("date-time \"yyyy-MM-ddTHH:mm:ss\" expected, got %1").arg(v.isString() ? v.toString() : cborKindName(v)));
        return dt;
    }
    case FieldType::Boolean:
        if (!v.isBool())
            wrongValue(type, v);
        return QVariant(v.toBool());
    }
    wrongValue(type, v);
}

QCborValue encodePacket(const DataPacket &packet)
{
    QCborArray rows;
    for (const Row &row : packet.rows)
        rows.append(encodeRow(packet.fields, row, nullptr));
    QCborMap m;
    m.insert(QStringLiteral("fields"), encodeFields(packet.fields));
    m.insert(QStringLiteral("rows"), rows);
    return m;
}

void writePacketHead(QCborStreamWriter &writer, const QList<FieldDef> &fields)
{
    writer.startMap(2);
    writer.append(QLatin1String("fields"));
    writer.startArray(quint64(fields.size()));
    for (const FieldDef &f : fields) {
        writer.startMap(kFieldAttributeCount);
        putFieldAttributes(f, [&writer](const char *key, const auto &value) {
            writer.append(QLatin1String(key));
            writer.append(value);
        });
        writer.endMap();
    }
    writer.endArray();
    writer.append(QLatin1String("rows"));
}

void writePacket(QCborStreamWriter &writer, const DataPacket &packet)
{
    writePacketHead(writer, packet.fields);
    writer.startArray(quint64(packet.rows.size()));
    const auto write = [&writer](const auto &v) { writer.append(v); };
    for (const Row &row : packet.rows) {
        checkRowWidth(packet.fields, row);
        writer.startArray(quint64(row.size()));
        for (qsizetype i = 0; i < row.size(); ++i)
            emitValue(packet.fields.at(i).type, row.at(i), write);
        writer.endArray();
    }
    writer.endArray();
    writer.endMap();
}

DataPacket decodePacket(const QCborValue &value)
{
    if (!value.isMap())
        fail(QStringLiteral("not a map"));
    const QCborMap m = value.toMap();
    DataPacket packet;
    packet.fields = decodeFields(m);
    const QCborValue rows = m.value(QStringLiteral("rows"));
    if (!rows.isArray())
        fail(QStringLiteral("\"rows\" is missing or not an array"));
    const QCborArray a = rows.toArray();
    packet.rows.reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        packet.rows.append(decodeRow(packet.fields, a.at(i), "row", i + 1, nullptr));
    return packet;
}

QCborValue encodeDelta(const Delta &delta)
{
    QCborArray changes;
    for (const DeltaChange &c : delta.changes) {
        QCborMap cm;
        cm.insert(QStringLiteral("kind"), kindName(c.kind));
        if (c.kind != ChangeKind::Insert)
            cm.insert(QStringLiteral("old"), encodeRow(delta.fields, c.oldValues, nullptr));
        if (c.kind != ChangeKind::Delete)
            cm.insert(QStringLiteral("new"), encodeRow(delta.fields, c.newValues, &c.assigned));
        changes.append(cm);
    }
    QCborMap m;
    m.insert(QStringLiteral("fields"), encodeFields(delta.fields));
    m.insert(QStringLiteral("changes"), changes);
    return m;
}

Delta decodeDelta(const QCborValue &value)
{
    if (!value.isMap())
        fail(QStringLiteral("delta is not a map"));
    const QCborMap m = value.toMap();
    Delta delta;
    delta.fields = decodeFields(m);
    const QCborValue changes = m.value(QStringLiteral("changes"));
    if (!changes.isArray())
        fail(QStringLiteral("\"changes\" is missing or not an array"));
    const QCborArray a = changes.toArray();
    delta.changes.reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto where = [i] { return QStringLiteral("change %1").arg(i + 1); }; // only when wrong
        if (!a.at(i).isMap())
            fail(where() + QStringLiteral(" is not a map"));
        const QCborMap cm = a.at(i).toMap();
        const QString kind = cm.value(QStringLiteral("kind")).toString();
        DeltaChange c;
        if (kind == QLatin1String("insert"))
            c.kind = ChangeKind::Insert;
        else if (kind == QLatin1String("modify"))
            c.kind = ChangeKind::Modify;
        else if (kind == QLatin1String("delete"))
            c.kind = ChangeKind::Delete;
        else
            fail(QStringLiteral("%1 has an unknown kind \"%2\"").arg(where(), kind));
        if (c.kind != ChangeKind::Insert)
            c.oldValues = decodeRow(delta.fields, cm.value(QStringLiteral("old")), "old values of change", i + 1, nullptr);
        if (c.kind != ChangeKind::Delete)
            c.newValues = decodeRow(delta.fields, cm.value(QStringLiteral("new")), "new values of change", i + 1, &c.assigned);
        delta.changes.append(c);
    }
    return delta;
}

QByteArray packetToBytes(const DataPacket &packet)
{
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    writePacket(writer, packet);
    return bytes;
}

DataPacket packetFromBytes(const QByteArray &bytes)
{
    DataPacket packet;
    if (PacketReader(bytes).read(packet))
        return packet;
    return decodePacket(parseBytes(bytes));
}

void packetBytesToFlat(const QByteArray &bytes, QList<FieldDef> &fields, FlatRows &rows, FlatLoad how)
{
    const bool append = how == FlatLoad::Append;
    if (append && !rows.hasColumnsOf(fields))
        throw Error(QStringLiteral("数据包无效: the rows held are not of the answer's %1 fields").arg(fields.size()));
    // A new answer is built aside and taken only when whole; a piece of one goes straight after
    // the rows held, and what it put there is dropped again if it is refused.
    QList<FieldDef> got;
    FlatRows fresh;
    FlatRows &into = append ? rows : fresh;
    const qsizetype before = into.size();
    const auto take = [&] {
        if (!append) {
            // a whole answer: its buffers grow no more (pieces are fitted once the caller has all)
            fresh.fit();
            fields = std::move(got);
            rows = std::move(fresh);
        }
    };
    try {
        FlatSink sink{got, into, append ? &fields : nullptr};
        if (PacketReader(bytes).read(sink)) {
            take();
            return;
        }
        into.truncate(before);
        got.clear();
        DataPacket packet = decodePacket(parseBytes(bytes));
        if (append)
            checkSameFields(fields, packet.fields);
        else
            into.reset(packet.fields);
        got = std::move(packet.fields);
        into.reserve(before + packet.rows.size());
        for (Row &row : packet.rows) {
            into.append(row);
            row = Row();
        }
    } catch (...) {
        into.truncate(before);
        throw;
    }
    take();
}

QByteArray deltaToBytes(const Delta &delta)
{
    return encodeDelta(delta).toCbor();
}

Delta deltaFromBytes(const QByteArray &bytes)
{
    return decodeDelta(parseBytes(bytes));
}

} // namespace folioman::data
