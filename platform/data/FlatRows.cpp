#include "FlatRows.h"

#include "Error.h"
#include "LocalDateTime.h"
#include "Utf8.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <limits>

namespace folioman::data {

FlatRows::Kind FlatRows::kindOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer: return Kind::Int32;
    case FieldType::LargeInt:
    case FieldType::Date:
    case FieldType::Time: return Kind::Int64;
    case FieldType::Float:
    case FieldType::Bcd: return Kind::Real;
    case FieldType::Boolean: return Kind::Byte;
    case FieldType::DateTime: return Kind::Word;
    case FieldType::String:
    case FieldType::Memo: return Kind::Text;
    case FieldType::Blob: return Kind::Bytes;
    }
    return Kind::Text;
}

void FlatRows::reset(const QList<FieldDef> &fields)
{
    m_columns.clear();
    m_columns.resize(std::size_t(fields.size()));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        m_columns[std::size_t(i)].type = fields.at(i).type;
        m_columns[std::size_t(i)].kind = kindOf(fields.at(i).type);
    }
    m_aside.clear();
    m_rows = 0;
}

void FlatRows::clear()
{
    QList<FieldDef> fields;
    for (const Column &c : m_columns) {
        FieldDef f;
        f.type = c.type;
        fields.append(f);
    }
    reset(fields);
}

namespace {

// Room grows by doubling at least: more rows arriving a packet at a time must not move every
// column on each packet.
template <typename Vector>
void grow(Vector &v, std::size_t rows)
{
    if (rows > v.capacity())
        v.reserve(std::max(rows, 2 * v.capacity()));
}

} // namespace

void FlatRows::reserve(qsizetype rows)
{
    const auto n = std::size_t(rows);
    for (Column &c : m_columns) {
        switch (c.kind) {
        case Kind::Int32: grow(c.int32s, n); break;
        case Kind::Int64: grow(c.int64s, n); break;
        case Kind::Real: grow(c.reals, n); break;
        case Kind::Byte: grow(c.bytes, n); break;
        case Kind::Word: grow(c.words, n); break;
        case Kind::Text:
        case Kind::Bytes: grow(c.ends, n); break;
        }
    }
}

void FlatRows::Bits::truncate(std::size_t rows)
{
    if (words.size() > (rows + 63) / 64)
        words.resize((rows + 63) / 64);
    if (rows % 64 != 0 && rows / 64 < words.size())
        words[rows / 64] &= (quint64(1) << (rows % 64)) - 1;
}

void FlatRows::truncate(qsizetype rows)
{
    if (rows < 0 || rows > m_rows)
        return;
    const auto n = std::size_t(rows);
    for (Column &c : m_columns) {
        c.null.truncate(n);
        c.aside.truncate(n);
        switch (c.kind) {
        case Kind::Int32: c.int32s.resize(n); break;
        case Kind::Int64: c.int64s.resize(n); break;
        case Kind::Real: c.reals.resize(n); break;
        case Kind::Byte: c.bytes.resize(n); break;
        case Kind::Word: c.words.resize(n); break;
        case Kind::Text:
        case Kind::Bytes:
            c.ends.resize(n);
            if (c.kind == Kind::Text)
                c.units.truncate(n == 0 ? 0 : c.ends[n - 1]);
            else
                c.blob.truncate(n == 0 ? 0 : c.ends[n - 1]);
            break;
        }
    }
    const quint64 firstGone = quint64(n) * m_columns.size();
    for (auto it = m_aside.begin(); it != m_aside.end();)
        it = it.key() >= firstGone ? m_aside.erase(it) : std::next(it);
    m_rows = qint32(rows);
}

void FlatRows::fit()
{
    for (Column &c : m_columns) {
        c.units.fit();
        c.blob.fit();
        // loaded in pieces, the arrays grew by doubling too; loaded whole, they are already fitted
        c.null.words.shrink_to_fit();
        c.aside.words.shrink_to_fit();
        c.int32s.shrink_to_fit();
        c.int64s.shrink_to_fit();
        c.reals.shrink_to_fit();
        c.bytes.shrink_to_fit();
        c.words.shrink_to_fit();
        c.ends.shrink_to_fit();
    }
}

bool FlatRows::hasColumnsOf(const QList<FieldDef> &fields) const
{
    if (fields.size() != qsizetype(m_columns.size()))
        return false;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (m_columns[std::size_t(i)].type != fields.at(i).type)
            return false;
    return true;
}

namespace {

// Offsets are 32-bit: past that a column's texts would fill 8 GiB.
quint32 checkedEnd(std::size_t end)
{
    if (end > std::numeric_limits<quint32>::max())
        throw Error(QStringLiteral("数据太大: 一列的文本超过 4G 个字符"));
    return quint32(end);
}

} // namespace

bool FlatRows::put(int field, const QVariant &v)
{
    const int t = v.typeId();
    switch (m_columns[std::size_t(field)].type) {
    case FieldType::Integer:
        if (t != QMetaType::Int)
            return false;
        putInt32(field, v.toInt());
        return true;
    case FieldType::LargeInt:
        if (t != QMetaType::LongLong)
            return false;
        putInt64(field, v.toLongLong());
        return true;
    case FieldType::Date: {
        if (t != QMetaType::QDate || !v.toDate().isValid())
            return false;
        putJulianDay(field, v.toDate().toJulianDay());
        return true;
    }
    case FieldType::Time: {
        if (t != QMetaType::QTime || !v.toTime().isValid())
            return false;
        putTimeMsecs(field, v.toTime().msecsSinceStartOfDay());
        return true;
    }
    case FieldType::Float:
    case FieldType::Bcd:
        if (t != QMetaType::Double)
            return false;
        putReal(field, v.toDouble());
        return true;
    case FieldType::Boolean:
        if (t != QMetaType::Bool)
            return false;
        putBool(field, v.toBool());
        return true;
    case FieldType::DateTime: {
        quint64 word = 0;
        if (t != QMetaType::QDateTime || !localDateTimeWord(*static_cast<const QDateTime *>(v.constData()), word))
            return false;
        putDateTimeWord(field, word);
        return true;
    }
    case FieldType::String:
    case FieldType::Memo: {
        // A null text is kept aside: flat, it would come back as an empty one.
        if (t != QMetaType::QString || static_cast<const QString *>(v.constData())->isNull())
            return false;
        const QString *s = static_cast<const QString *>(v.constData());
        putText(field, std::u16string_view(reinterpret_cast<const char16_t *>(s->constData()), std::size_t(s->size())));
        return true;
    }
    case FieldType::Blob: {
        if (t != QMetaType::QByteArray || static_cast<const QByteArray *>(v.constData())->isNull())
            return false;
        const QByteArray *b = static_cast<const QByteArray *>(v.constData());
        putBlob(field, b->constData(), b->size());
        return true;
    }
    }
    return false;
}

bool FlatRows::putUtf8(int field, const char *data, qsizetype size)
{
    Column &c = m_columns[std::size_t(field)];
    // never more UTF-16 units than UTF-8 bytes
    const qsizetype n = utf8ToUtf16(data, size, c.units.room(std::size_t(size)));
    if (n < 0)
        return false;
    c.units.commit(std::size_t(n));
    c.ends.push_back(checkedEnd(c.units.size()));
    return true;
}

void FlatRows::putText(int field, std::u16string_view text)
{
    Column &c = col(field);
    c.units.append(text.data(), text.size());
    c.ends.push_back(checkedEnd(c.units.size()));
}

void FlatRows::putBlob(int field, const char *data, qsizetype size)
{
    Column &c = col(field);
    c.blob.append(data, std::size_t(size));
    c.ends.push_back(checkedEnd(c.blob.size()));
}

void FlatRows::putAside(int field, QVariant v)
{
    Column &c = col(field);
    c.aside.set(std::size_t(m_rows));
    storeDefault(c);
    m_aside.insert(quint64(m_rows) * m_columns.size() + std::size_t(field), std::move(v));
}

qint32 FlatRows::endRow()
{
    if (m_rows == std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("数据太大: 行数超过上限"));
    return m_rows++;
}

// A place holder where the value is Null or kept aside, so that every array keeps one entry a row.
void FlatRows::storeDefault(Column &c)
{
    switch (c.kind) {
    case Kind::Int32: c.int32s.push_back(0); break;
    case Kind::Int64: c.int64s.push_back(0); break;
    case Kind::Real: c.reals.push_back(0); break;
    case Kind::Byte: c.bytes.push_back(0); break;
    case Kind::Word: c.words.push_back(0); break;
    case Kind::Text: c.ends.push_back(checkedEnd(c.units.size())); break;
    case Kind::Bytes: c.ends.push_back(checkedEnd(c.blob.size())); break;
    }
}

qint32 FlatRows::append(const Row &row)
{
    if (row.size() != qsizetype(m_columns.size()))
        throw Error(QStringLiteral("数据包无效: a row holds %1 values for %2 fields").arg(row.size()).arg(m_columns.size()));
    if (m_rows == std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("数据太大: 行数超过上限"));
    for (int i = 0; i < width(); ++i) {
        const QVariant &v = row.at(i);
        if (!v.isValid())
            putNull(i);
        else if (!put(i, v))
            putAside(i, v);
    }
    return endRow();
}

QVariant FlatRows::flatValue(const Column &c, qint32 row) const
{
    const auto r = std::size_t(row);
    switch (c.type) {
    case FieldType::Integer: return QVariant(int(c.int32s[r]));
    case FieldType::LargeInt: return QVariant(qint64(c.int64s[r]));
    case FieldType::Date: return QVariant(QDate::fromJulianDay(c.int64s[r]));
    case FieldType::Time: return QVariant(QTime::fromMSecsSinceStartOfDay(int(c.int64s[r])));
    case FieldType::Float:
    case FieldType::Bcd: return QVariant(c.reals[r]);
    case FieldType::Boolean: return QVariant(c.bytes[r] != 0);
    case FieldType::DateTime: return QVariant(localDateTimeFromWord(c.words[r]));
    case FieldType::String:
    case FieldType::Memo: {
        const quint32 start = r == 0 ? 0 : c.ends[r - 1];
        if (start == c.ends[r])
            return QVariant(QString(reinterpret_cast<const QChar *>(u""), 0)); // empty, not null
        return QVariant(QString(reinterpret_cast<const QChar *>(c.units.data() + start), qsizetype(c.ends[r] - start)));
    }
    case FieldType::Blob: {
        const quint32 start = r == 0 ? 0 : c.ends[r - 1];
        if (start == c.ends[r])
            return QVariant(QByteArray("", 0)); // empty, not null
        return QVariant(QByteArray(c.blob.data() + start, qsizetype(c.ends[r] - start)));
    }
    }
    return {};
}

QVariant FlatRows::value(qint32 row, int field) const
{
    if (row < 0 || row >= m_rows || field < 0 || field >= width())
        return {};
    const Column &c = m_columns[std::size_t(field)];
    if (c.null.test(std::size_t(row)))
        return {};
    if (c.aside.test(std::size_t(row)))
        return m_aside.value(quint64(row) * m_columns.size() + std::size_t(field));
    return flatValue(c, row);
}

bool FlatRows::textAt(qint32 row, int field, std::u16string_view &text) const
{
    if (row < 0 || row >= m_rows || field < 0 || field >= width())
        return false;
    const Column &c = m_columns[std::size_t(field)];
    const auto r = std::size_t(row);
    if (c.kind != Kind::Text || c.null.test(r) || c.aside.test(r))
        return false;
    const quint32 start = r == 0 ? 0 : c.ends[r - 1];
    text = std::u16string_view(c.units.data() + start, c.ends[r] - start);
    return true;
}

Row FlatRows::row(qint32 row) const
{
    Row out;
    out.reserve(width());
    for (int i = 0; i < width(); ++i)
        out.append(value(row, i));
    return out;
}

std::size_t FlatRows::bytesHeld() const
{
    std::size_t n = 0;
    for (const Column &c : m_columns) {
        n += (c.null.words.capacity() + c.aside.words.capacity()) * 8 + c.int32s.capacity() * 4 + c.int64s.capacity() * 8
             + c.reals.capacity() * 8 + c.bytes.capacity() + c.words.capacity() * 8 + c.units.capacity() * 2
             + c.blob.capacity() + c.ends.capacity() * 4;
    }
    return n + std::size_t(m_aside.size()) * 64;
}

} // namespace folioman::data
