#include "PacketCodec.h"

#include "Error.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <array>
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
// times slower, and a packet can hold hundreds of thousands of dates.
int digits(QStringView s, qsizetype at, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = s.at(at + i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

QDate parseDate(QStringView s)
{
    if (s.size() != 10 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
        return QDate();
    const int y = digits(s, 0, 4), m = digits(s, 5, 2), d = digits(s, 8, 2);
    if (y < 0 || m < 0 || d < 0 || !QDate::isValid(y, m, d))
        return QDate();
    return QDate(y, m, d);
}

QTime parseTime(QStringView s)
{
    if (s.size() != 8 || s.at(2) != QLatin1Char(':') || s.at(5) != QLatin1Char(':'))
        return QTime();
    const int h = digits(s, 0, 2), m = digits(s, 3, 2), sec = digits(s, 6, 2);
    if (h < 0 || m < 0 || sec < 0 || !QTime::isValid(h, m, sec))
        return QTime();
    return QTime(h, m, sec);
}

void putDigits(char16_t *out, int value, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
}

QString formatDate(const QDate &d)
{
    if (!d.isValid() || d.year() < 0 || d.year() > 9999)
        return d.toString(dateFormat);
    char16_t buf[10] = {0, 0, 0, 0, u'-', 0, 0, u'-', 0, 0};
    putDigits(buf, d.year(), 4);
    putDigits(buf + 5, d.month(), 2);
    putDigits(buf + 8, d.day(), 2);
    return QString(reinterpret_cast<const QChar *>(buf), 10);
}

QString formatTime(const QTime &t)
{
    char16_t buf[8] = {0, 0, u':', 0, 0, u':', 0, 0};
    putDigits(buf, t.hour(), 2);
    putDigits(buf + 3, t.minute(), 2);
    putDigits(buf + 6, t.second(), 2);
    return QString(reinterpret_cast<const QChar *>(buf), 8);
}

QCborMap encodeField(const FieldDef &f)
{
    QCborMap m;
    m.insert(QStringLiteral("name"), f.name);
    m.insert(QStringLiteral("type"), fieldTypeName(f.type));
    m.insert(QStringLiteral("size"), f.size);
    m.insert(QStringLiteral("required"), f.required);
    m.insert(QStringLiteral("readonly"), f.readOnly);
    m.insert(QStringLiteral("autoinc"), f.autoInc);
    m.insert(QStringLiteral("key"), f.key);
    m.insert(QStringLiteral("table"), f.table);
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

QList<FieldDef> decodeFields(const QCborMap &m)
{
    const QCborValue v = m.value(QStringLiteral("fields"));
    if (!v.isArray())
        fail(QStringLiteral("\"fields\" is missing or not an array"));
    const QCborArray a = v.toArray();
    QList<FieldDef> fields;
    fields.reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        fields.append(decodeField(a.at(i), int(i)));
    return fields;
}

QCborArray encodeRow(const QList<FieldDef> &fields, const Row &row, const QList<bool> *assigned)
{
    if (row.size() != fields.size())
        throw Error(QStringLiteral("数据包无效: a row holds %1 values for %2 fields")
                        .arg(row.size()).arg(fields.size()));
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
    if (!value.isValid() || value.isNull())
        return QCborValue(nullptr);
    bool ok = true;
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt: {
        const qint64 n = value.toLongLong(&ok);
        if (!ok || (type == FieldType::Integer && (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())))
            break;
        return QCborValue(n);
    }
    case FieldType::Float:
    case FieldType::Bcd: {
        const double d = value.toDouble(&ok);
        if (!ok)
            break;
        return QCborValue(d);
    }
    case FieldType::String:
    case FieldType::Memo: return QCborValue(value.toString());
    case FieldType::Blob: return QCborValue(value.toByteArray());
    // An invalid date or time (a zero date from the database) travels as Null.
    case FieldType::Date: {
        const QDate d = value.toDate();
        return d.isValid() ? QCborValue(formatDate(d)) : QCborValue(nullptr);
    }
    case FieldType::Time: {
        const QTime t = value.toTime();
        return t.isValid() ? QCborValue(formatTime(t)) : QCborValue(nullptr);
    }
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return QCborValue(nullptr);
        return QCborValue(formatDate(dt.date()) + QLatin1Char('T') + formatTime(dt.time()));
    }
    case FieldType::Boolean: return QCborValue(value.toBool());
    }
    throw Error(QStringLiteral("数据包无效: \"%1\" cannot be written as %2").arg(value.toString(), fieldTypeName(type)));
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
        const QDate d = v.isString() ? parseDate(v.toString()) : QDate();
        if (!d.isValid())
            fail(QStringLiteral("date \"yyyy-MM-dd\" expected, got %1").arg(v.isString() ? v.toString() : cborKindName(v)));
        return QVariant(d);
    }
    case FieldType::Time: {
        const QTime t = v.isString() ? parseTime(v.toString()) : QTime();
        if (!t.isValid())
            fail(QStringLiteral("time \"HH:mm:ss\" expected, got %1").arg(v.isString() ? v.toString() : cborKindName(v)));
        return QVariant(t);
    }
    case FieldType::DateTime: {
        const QString s = v.isString() ? v.toString() : QString();
        const QDate d = s.size() == 19 && s.at(10) == QLatin1Char('T') ? parseDate(QStringView(s).left(10)) : QDate();
        const QTime t = d.isValid() ? parseTime(QStringView(s).mid(11)) : QTime();
        if (!t.isValid())
            fail(QStringLiteral("date-time \"yyyy-MM-ddTHH:mm:ss\" expected, got %1").arg(v.isString() ? s : cborKindName(v)));
        return QVariant(QDateTime(d, t));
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
        const QString where = QStringLiteral("change %1").arg(i + 1);
        if (!a.at(i).isMap())
            fail(where + QStringLiteral(" is not a map"));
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
            fail(QStringLiteral("%1 has an unknown kind \"%2\"").arg(where, kind));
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
    return encodePacket(packet).toCbor();
}

DataPacket packetFromBytes(const QByteArray &bytes)
{
    return decodePacket(parseBytes(bytes));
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
