#include "ClientDataSet.h"

#include "Error.h"
#include "FilterExpr.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

namespace folioman::data {

using folioman::Error;

namespace {

const QString dateFormat = QStringLiteral("yyyy-MM-dd");
const QString timeFormat = QStringLiteral("HH:mm:ss");
const QString dateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// An invalid date or time (a cleared date editor, a zero date) counts as Null.
bool isNullValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QDate: return !v.toDate().isValid();
    case QMetaType::QTime: return !v.toTime().isValid();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    default: return false;
    }
}

[[noreturn]] void badValue(const FieldDef &def, const QVariant &v)
{
    throw Error(QStringLiteral("\"%1\" 不是字段 %2 的有效值").arg(v.toString(), def.name));
}

QDateTime parseDateTimeText(const QString &text)
{
    const QString s = text.trimmed();
    if (s.size() == 10)
        return QDateTime(QDate::fromString(s, dateFormat), QTime(0, 0));
    QString t = s;
    if (t.size() == 19 && t.at(10) == QLatin1Char('T'))
        t[10] = QLatin1Char(' ');
    return QDateTime::fromString(t, dateTimeFormat);
}

template <typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Order of two values of one field: Null first, then by the field's type.
int compareValues(FieldType type, const QVariant &a, const QVariant &b)
{
    const bool na = isNullValue(a), nb = isNullValue(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt: return threeWay(a.toLongLong(), b.toLongLong());
    case FieldType::Float:
    case FieldType::Bcd: return threeWay(a.toDouble(), b.toDouble());
    case FieldType::String:
    case FieldType::Memo: return a.toString().compare(b.toString());
    case FieldType::Blob: return threeWay(a.toByteArray(), b.toByteArray());
    case FieldType::Date: return threeWay(a.toDate(), b.toDate());
    case FieldType::Time: return threeWay(a.toTime(), b.toTime());
    case FieldType::DateTime: return threeWay(a.toDateTime(), b.toDateTime());
    case FieldType::Boolean: return threeWay(a.toBool(), b.toBool());
    }
    return 0;
}

// One field's sort keys, taken out of the records once so that a sort compares plain numbers
// or code units instead of converting two QVariants in every comparison. Dates, times and
// date-times become numbers of the wall-clock value the grid shows (no time-zone lookup).
// Texts are copied into one flat buffer; the code units that every key shares at its start
// are skipped, and the next four are packed into a number that decides most comparisons
// without touching the buffer.
struct SortKeys
{
    enum Kind { Number, Real, Text, Bytes };
    Kind kind = Number;
    bool descending = false;
    std::vector<unsigned char> null;
    std::vector<qint64> numbers;
    std::vector<double> reals;
    std::vector<quint64> prefixes;
    std::vector<std::pair<quint32, quint32>> spans; // start and length in units
    std::u16string units;
    std::vector<QByteArray> bytes;

    static Kind kindOf(FieldType type)
    {
        switch (type) {
        case FieldType::Float:
        case FieldType::Bcd: return Real;
        case FieldType::String:
        case FieldType::Memo: return Text;
        case FieldType::Blob: return Bytes;
        default: return Number;
        }
    }

    static qint64 numberOf(FieldType type, const QVariant &v)
    {
        switch (type) {
        case FieldType::Date: return v.toDate().toJulianDay();
        case FieldType::Time: return v.toTime().msecsSinceStartOfDay();
        case FieldType::DateTime: {
            const QDateTime dt = v.toDateTime();
            return dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay();
        }
        case FieldType::Boolean: return v.toBool() ? 1 : 0;
        default: return v.toLongLong();
        }
    }

    // A text key read in place, never Null.
    void takeText(std::u16string_view text)
    {
        null.push_back(0);
        spans.emplace_back(quint32(units.size()), quint32(text.size()));
        units.append(text);
    }

    void take(FieldType type, const QVariant &v)
    {
        const bool isNull = isNullValue(v);
        null.push_back(isNull ? 1 : 0);
        switch (kind) {
        case Number: numbers.push_back(isNull ? 0 : numberOf(type, v)); break;
        case Real: reals.push_back(isNull ? 0.0 : v.toDouble()); break;
        case Text: {
            const QString text = isNull ? QString() : v.toString();
            spans.emplace_back(quint32(units.size()), quint32(text.size()));
            units.append(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
            break;
        }
        case Bytes: bytes.push_back(isNull ? QByteArray() : v.toByteArray()); break;
        }
    }

    std::u16string_view textAt(std::size_t i, std::size_t skip) const
    {
        const auto [start, length] = spans[i];
        return std::u16string_view(units).substr(start + skip, length - skip);
    }

    // Called once every key is in.
    void finish()
    {
        if (kind != Text)
            return;
        std::size_t common = std::numeric_limits<std::size_t>::max();
        std::size_t first = spans.size();
        for (std::size_t i = 0; i < spans.size() && common > 0; ++i) {
            if (null[i])
                continue;
            if (first == spans.size()) {
                first = i;
                common = spans[i].second;
                continue;
            }
            const std::u16string_view a = textAt(first, 0), b = textAt(i, 0);
            std::size_t n = 0;
            const std::size_t limit = std::min({common, a.size(), b.size()});
            while (n < limit && a[n] == b[n])
                ++n;
            common = n;
        }
        m_skip = first == spans.size() ? 0 : common;
        prefixes.resize(spans.size());
        for (std::size_t i = 0; i < spans.size(); ++i) {
            quint64 key = 0;
            if (!null[i]) {
                const std::u16string_view t = textAt(i, m_skip);
                for (std::size_t k = 0; k < 4; ++k)
                    key = (key << 16) | (k < t.size() ? quint64(t[k]) : 0);
            }
            prefixes[i] = key;
        }
    }

    int compare(std::size_t a, std::size_t b) const
    {
        int c;
        if (null[a] || null[b])
            c = null[a] == null[b] ? 0 : (null[a] ? -1 : 1);
        else {
            switch (kind) {
            case Number: c = threeWay(numbers[a], numbers[b]); break;
            case Real: c = threeWay(reals[a], reals[b]); break;
            case Text:
                c = threeWay(prefixes[a], prefixes[b]);
                if (c == 0) {
                    const int full = textAt(a, m_skip).compare(textAt(b, m_skip));
                    c = full < 0 ? -1 : (full > 0 ? 1 : 0);
                }
                break;
            default: c = threeWay(bytes[a], bytes[b]); break;
            }
        }
        return descending ? -c : c;
    }

private:
    std::size_t m_skip = 0;
};

QStringList splitFieldList(const QString &names)
{
    QStringList out;
    for (const QString &part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TField

QVariant TField::value() const
{
    return m_dataSet->currentValue(m_index);
}

void TField::setValue(const QVariant &v)
{
    m_dataSet->setFieldValue(m_index, v);
}

bool TField::isNull() const
{
    return isNullValue(value());
}

void TField::clear()
{
    setValue(QVariant());
}

QVariant TField::convert(const FieldDef &def, const QVariant &v)
{
    if (isNullValue(v))
        return QVariant();
    const bool isText = v.typeId() == QMetaType::QString;
    const QString text = isText ? v.toString().trimmed() : QString();
    if (isText && text.isEmpty() && def.type != FieldType::String && def.type != FieldType::Memo
        && def.type != FieldType::Blob)
        return QVariant();
    bool ok = true;
    switch (def.type) {
    case FieldType::Integer:
    case FieldType::LargeInt: {
        qint64 n = 0;
        if (isText)
            n = text.toLongLong(&ok);
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            n = qRound64(v.toDouble());
        else if (v.typeId() == QMetaType::Bool)
            n = v.toBool() ? 1 : 0;
        else
            n = v.toLongLong(&ok);
        if (!ok)
            badValue(def, v);
        if (def.type == FieldType::LargeInt)
            return QVariant(n);
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            badValue(def, v);
        return QVariant(int(n));
    }
    case FieldType::Float:
    case FieldType::Bcd: {
        const double d = isText ? text.toDouble(&ok) : v.toDouble(&ok);
        if (!ok)
            badValue(def, v);
        return QVariant(d);
    }
    case FieldType::String:
    case FieldType::Memo:
        switch (v.typeId()) {
        case QMetaType::QDate:
        case QMetaType::QTime:
        case QMetaType::QDateTime:
        case QMetaType::Bool:
        case QMetaType::Double: return displayTextOf(FieldType::DateTime, v);
        case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
        default: return v.toString();
        }
    case FieldType::Blob:
        return v.typeId() == QMetaType::QByteArray ? v : QVariant(v.toString().toUtf8());
    case FieldType::Date: {
        QDate d;
        if (isText)
            d = parseDateTimeText(text).date();
        else if (v.typeId() == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else if (v.typeId() == QMetaType::QDate)
            d = v.toDate();
        if (!d.isValid())
            badValue(def, v);
        return QVariant(d);
    }
    case FieldType::Time: {
        QTime t;
        if (isText)
            t = QTime::fromString(text, text.size() == 5 ? QStringLiteral("HH:mm") : timeFormat);
        else if (v.typeId() == QMetaType::QDateTime)
            t = v.toDateTime().time();
        else if (v.typeId() == QMetaType::QTime)
            t = v.toTime();
        if (!t.isValid())
            badValue(def, v);
        return QVariant(t);
    }
    case FieldType::DateTime: {
        QDateTime dt;
        if (isText)
            dt = parseDateTimeText(text);
        else if (v.typeId() == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        else if (v.typeId() == QMetaType::QDateTime)
            dt = v.toDateTime();
        if (!dt.isValid())
            badValue(def, v);
        return QVariant(dt);
    }
    case FieldType::Boolean:
        if (isText) {
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
                return QVariant(true);
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
                return QVariant(false);
            badValue(def, v);
        }
        if (v.typeId() == QMetaType::Bool)
            return v;
        {
            const double d = v.toDouble(&ok);
            if (!ok)
                badValue(def, v);
            return QVariant(d != 0);
        }
    }
    badValue(def, v);
}

QString TField::displayTextOf(FieldType type, const QVariant &v)
{
    if (isNullValue(v))
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(dateFormat);
    case QMetaType::QTime: return v.toTime().toString(timeFormat);
    case QMetaType::QDateTime: return v.toDateTime().toString(dateTimeFormat);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray: return type == FieldType::Blob ? QStringLiteral("(BLOB)") : QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

QString TField::asString() const
{
    const QVariant v = value();
    if (m_def.type == FieldType::Blob)
        return QString::fromUtf8(v.toByteArray());
    return displayTextOf(m_def.type, v);
}

void TField::setAsString(const QString &s)
{
    setValue(s);
}

int TField::asInteger() const
{
    return int(asLargeInt());
}

namespace {

// A field's value read as another type than its own: Null stays an invalid QVariant, which
// the QVariant accessors turn into 0, false or an invalid date.
QVariant convertedAs(FieldDef def, FieldType type, const QVariant &v)
{
    if (isNullValue(v))
        return QVariant();
    def.type = type;
    return TField::convert(def, v);
}

} // namespace

qint64 TField::asLargeInt() const
{
    return convertedAs(m_def, FieldType::LargeInt, value()).toLongLong();
}

double TField::asFloat() const
{
    return convertedAs(m_def, FieldType::Float, value()).toDouble();
}

QDateTime TField::asDateTime() const
{
    const QVariant v = value();
    if (!isNullValue(v) && v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return convertedAs(m_def, FieldType::DateTime, v).toDateTime();
}

bool TField::asBoolean() const
{
    return convertedAs(m_def, FieldType::Boolean, value()).toBool();
}

QString TField::displayText() const
{
    return displayTextOf(m_def.type, value());
}

// ---------------------------------------------------------------------------------------------
// TClientDataSet: data in and out

TClientDataSet::TClientDataSet(QObject *parent) : QObject(parent) {}

TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::open(QList<FieldDef> fields)
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        cancel();
    bool same = fields.size() == m_defs.size();
    for (int i = 0; same && i < fields.size(); ++i)
        same = fields.at(i).name == m_defs.at(i).name && fields.at(i).type == m_defs.at(i).type;
    m_defs = std::move(fields);
    if (!same) {
        // New field objects; the handlers and labels of the old ones belonged to other columns.
        m_fields.clear();
        for (int i = 0; i < m_defs.size(); ++i)
            m_fields.emplace_back(new TField(this, m_defs.at(i), i));
        m_indexes.clear();
        m_activeIndex = IndexDef();
        m_indexName.clear();
        if (!m_indexFields.isEmpty())
            m_activeIndex = parseIndex(QString(), m_indexFields, QString());
        m_filterExpr = m_filterText.isEmpty() ? nullptr : FilterExpr::parse(m_filterText, m_defs);
    } else {
        for (int i = 0; i < m_defs.size(); ++i)
            m_fields[i]->m_def = m_defs.at(i);
    }
    clearRecords();
    m_view.clear();
    m_log.clear();
    m_cur = -1;
    m_moreRecords = false;
}

void TClientDataSet::clearRecords()
{
    m_records.clear();
    m_records.shrink_to_fit();
    m_extras.clear();
    m_extras.shrink_to_fit();
    m_flat.reset(m_defs);
}

QVariant TClientDataSet::recValue(int rec, int field) const
{
    const Rec &r = m_records[std::size_t(rec)];
    if (r.extra >= 0 && m_extras[std::size_t(r.extra)].ownValues)
        return m_extras[std::size_t(r.extra)].values.value(field);
    return r.flat >= 0 ? m_flat.value(r.flat, field) : QVariant();
}

bool TClientDataSet::flatText(int rec, int field, std::u16string_view &text) const
{
    const Rec &r = m_records[std::size_t(rec)];
    return !(r.extra >= 0 && m_extras[std::size_t(r.extra)].ownValues) && r.flat >= 0
           && m_flat.textAt(r.flat, field, text);
}

Row TClientDataSet::recValues(int rec) const
{
    const Rec &r = m_records[std::size_t(rec)];
    if (r.extra >= 0 && m_extras[std::size_t(r.extra)].ownValues)
        return m_extras[std::size_t(r.extra)].values;
    return r.flat >= 0 ? m_flat.row(r.flat) : Row();
}

void TClientDataSet::setRecValues(int rec, Row values)
{
    RecExtra &x = extraOf(rec);
    x.values = std::move(values);
    x.ownValues = true;
}

TClientDataSet::RecExtra &TClientDataSet::extraOf(int rec)
{
    Rec &r = m_records[std::size_t(rec)];
    if (r.extra < 0) {
        r.extra = qint32(m_extras.size());
        m_extras.emplace_back();
    }
    return m_extras[std::size_t(r.extra)];
}

const Row &TClientDataSet::recOriginal(int rec) const
{
    static const Row none;
    const Rec &r = m_records[std::size_t(rec)];
    return r.extra >= 0 ? m_extras[std::size_t(r.extra)].original : none;
}

const QBitArray &TClientDataSet::recAssigned(int rec) const
{
    static const QBitArray none;
    const Rec &r = m_records[std::size_t(rec)];
    return r.extra >= 0 ? m_extras[std::size_t(r.extra)].assigned : none;
}

void TClientDataSet::setData(DataPacket packet)
{
    for (int i = 0; i < packet.rows.size(); ++i)
        if (packet.rows.at(i).size() != packet.fields.size())
            throw Error(QStringLiteral("数据包无效: row %1 holds %2 values for %3 fields")
                            .arg(i + 1).arg(packet.rows.at(i).size()).arg(packet.fields.size()));
    FlatRows rows;
    rows.reset(packet.fields);
    rows.reserve(packet.rows.size());
    // Each row leaves the packet as it is stored, so that the two are not held whole at once.
    for (Row &row : packet.rows) {
        rows.append(row);
        row = Row();
    }
    setData(std::move(packet.fields), std::move(rows));
}

void TClientDataSet::setData(QList<FieldDef> fields, FlatRows rows)
{
    if (rows.width() != fields.size())
        throw Error(QStringLiteral("数据包无效: rows of %1 values for %2 fields").arg(rows.width()).arg(fields.size()));
    open(std::move(fields));
    m_flat = std::move(rows);
    m_flat.fit(); // an answer appended in pieces may have grown its buffers beyond their texts
    m_records.resize(std::size_t(m_flat.size()));
    for (qsizetype i = 0; i < m_flat.size(); ++i)
        m_records[std::size_t(i)].flat = qint32(i);
    m_moreRecords = packetRecords > 0 && m_flat.size() >= packetRecords;
    rebuildView();
    m_cur = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    setState(DataSetState::Browse);
    notifyReset();
    scrolled();
}

void TClientDataSet::createDataSet(const QList<FieldDef> &fields)
{
    setData(DataPacket{fields, {}});
}

void TClientDataSet::appendData(const DataPacket &packet)
{
    requireActive();
    if (packet.fields.size() != m_defs.size())
        throw Error(QStringLiteral("数据包无效: %1 fields where the dataset has %2")
                        .arg(packet.fields.size()).arg(m_defs.size()));
    for (const Row &row : packet.rows)
        if (row.size() != m_defs.size())
            throw Error(QStringLiteral("数据包无效: a row holds %1 values for %2 fields").arg(row.size()).arg(m_defs.size()));
    checkBrowseMode();
    const int firstNew = int(m_records.size());
    // Room grows by doubling: reserving the exact size would move every record on each small
    // packet, which makes appending one row cost as much as the rows already held.
    const size_t needed = m_records.size() + size_t(packet.rows.size());
    if (needed > m_records.capacity())
        m_records.reserve(std::max(needed, 2 * m_records.capacity()));
    m_flat.reserve(m_flat.size() + packet.rows.size());
    for (const Row &row : packet.rows) {
        Rec r;
        r.flat = m_flat.append(row);
        m_records.push_back(r);
    }
    const bool wasEmpty = m_view.isEmpty();
    const int oldCount = int(m_view.size());
    // Without an index the new rows go below the ones shown, so views hear of an insertion at
    // the end and keep their place; an index may put them anywhere, which is a reset.
    const bool atEnd = m_activeIndex.fields.isEmpty();
    if (atEnd) {
        QList<int> shown;
        for (int i = firstNew; i < int(m_records.size()); ++i)
            if (passesFilter(i))
                shown.append(i);
        insertRows(oldCount, shown, std::max(m_cur, 0));
    } else {
        rebuildView();
    }
    if (wasEmpty && !m_view.isEmpty()) {
        m_cur = 0;
        m_eof = m_bof = false;
    } else if (m_eof && m_cur + 1 < m_view.size()) {
        m_eof = false;
    }
    if (!atEnd)
        notifyReset();
}

bool TClientDataSet::getNextPacket()
{
    if (!hasMoreRecords())
        return false;
    const DataPacket p = fetchPacket(packetRecords);
    m_moreRecords = packetRecords > 0 && p.rows.size() >= packetRecords;
    if (p.rows.isEmpty())
        return false;
    appendData(p);
    return true;
}

void TClientDataSet::fetchAll()
{
    while (getNextPacket()) {
    }
}

DataPacket TClientDataSet::data() const
{
    DataPacket p;
    p.fields = m_defs;
    QList<int> order;
    for (int i = 0; i < int(m_records.size()); ++i)
        if (!m_records[i].dead && !m_records[i].deleted)
            order.append(i);
    sortByIndex(order);
    p.rows.reserve(order.size());
    for (int i : order)
        p.rows.append(i == m_editRec && m_state != DataSetState::Browse ? m_editBuf : recValues(i));
    return p;
}

void TClientDataSet::close()
{
    if (!active())
        return;
    if (m_state != DataSetState::Browse)
        cancel();
    clearRecords();
    m_view.clear();
    m_log.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_moreRecords = false;
    setState(DataSetState::Inactive);
    notifyReset();
}

void TClientDataSet::emptyDataSet()
{
    requireActive();
    if (m_state != DataSetState::Browse)
        cancel();
    clearRecords();
    m_view.clear();
    m_log.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    notifyReset();
}

TField *TClientDataSet::findField(const QString &name) const
{
    for (const auto &f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField *TClientDataSet::fieldByName(const QString &name) const
{
    TField *f = findField(name);
    if (!f)
        throw Error(QStringLiteral("字段 \"%1\" 不存在").arg(name));
    return f;
}

// ---------------------------------------------------------------------------------------------
// Navigation

void TClientDataSet::requireActive() const
{
    if (!active())
        throw Error(QStringLiteral("数据集未打开"));
}

void TClientDataSet::requireBrowse(const char *what) const
{
    requireActive();
    if (m_state != DataSetState::Browse)
        throw Error(QStringLiteral("数据集正在编辑, 不能%1").arg(QString::fromUtf8(what)));
}

QVariant TClientDataSet::currentValue(int field) const
{
    if (m_filterRec >= 0)
        return recValue(m_filterRec, field);
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_editBuf.value(field);
    if (m_cur < 0 || m_cur >= m_view.size())
        return QVariant();
    return recValue(m_view.at(m_cur), field);
}

void TClientDataSet::moveTo(int row, bool notify)
{
    if (m_view.isEmpty())
        return;
    row = std::clamp(row, 0, int(m_view.size()) - 1);
    if (row == m_cur)
        return;
    m_cur = row;
    if (notify) {
        if (m_disabled)
            m_pendingReset = true;
        else
            emit currentRowChanged(m_cur);
        scrolled();
    }
}

void TClientDataSet::scrolled()
{
    if (afterScroll)
        afterScroll(*this);
}

void TClientDataSet::setRecNo(int recNo)
{
    requireActive();
    checkBrowseMode();
    m_eof = m_bof = m_view.isEmpty();
    moveTo(recNo - 1);
}

void TClientDataSet::first()
{
    requireActive();
    checkBrowseMode();
    m_bof = true;
    m_eof = m_view.isEmpty();
    moveTo(0);
}

void TClientDataSet::last()
{
    requireActive();
    checkBrowseMode();
    fetchAll();
    m_eof = true;
    m_bof = m_view.isEmpty();
    moveTo(int(m_view.size()) - 1);
}

void TClientDataSet::next()
{
    requireActive();
    checkBrowseMode();
    if (m_cur + 1 >= m_view.size())
        getNextPacket();
    if (m_cur + 1 >= m_view.size()) {
        m_eof = true;
        return;
    }
    m_eof = m_bof = false;
    moveTo(m_cur + 1);
}

void TClientDataSet::prior()
{
    requireActive();
    checkBrowseMode();
    if (m_cur <= 0) {
        m_bof = true;
        return;
    }
    m_eof = m_bof = false;
    moveTo(m_cur - 1);
}

void TClientDataSet::moveBy(int distance)
{
    for (; distance > 0 && !m_eof; --distance)
        next();
    for (; distance < 0 && !m_bof; ++distance)
        prior();
}

TClientDataSet::Bookmark TClientDataSet::bookmark() const
{
    return m_cur >= 0 && m_cur < m_view.size() ? m_view.at(m_cur) : -1;
}

bool TClientDataSet::bookmarkValid(Bookmark b) const
{
    return b >= 0 && b < int(m_records.size()) && !m_records[b].dead && !m_records[b].deleted
           && m_view.contains(b);
}

void TClientDataSet::gotoBookmark(Bookmark b)
{
    requireActive();
    checkBrowseMode();
    const int row = int(m_view.indexOf(b));
    if (b < 0 || row < 0)
        throw Error(QStringLiteral("书签指向的记录已不存在"));
    m_eof = m_bof = false;
    moveTo(row);
}

bool TClientDataSet::locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    requireActive();
    const QStringList names = splitFieldList(fieldNames);
    if (names.isEmpty() || names.size() != values.size())
        throw Error(QStringLiteral("查找的字段与值个数不符: %1").arg(fieldNames));
    checkBrowseMode();
    fetchAll();
    struct Key
    {
        int field;
        QVariant value;
        bool text;
    };
    QList<Key> keys;
    for (int i = 0; i < names.size(); ++i) {
        const TField *f = fieldByName(names.at(i));
        const bool text = f->dataType() == FieldType::String || f->dataType() == FieldType::Memo;
        keys.append({f->index(), TField::convert(f->def(), values.at(i)), text});
    }
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < m_view.size(); ++row) {
        const int rec = m_view.at(row);
        bool match = true;
        for (const Key &k : keys) {
            const QVariant v = recValue(rec, k.field);
            if (isNullValue(v) || isNullValue(k.value)) {
                match = isNullValue(v) && isNullValue(k.value);
            } else if (k.text) {
                const QString s = v.toString(), key = k.value.toString();
                match = (options & loPartialKey) ? s.startsWith(key, cs) : s.compare(key, cs) == 0;
            } else {
                match = compareValues(m_defs.at(k.field).type, v, k.value) == 0;
            }
            if (!match)
                break;
        }
        if (match) {
            m_eof = m_bof = false;
            moveTo(row);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Editing

void TClientDataSet::setState(DataSetState s)
{
    if (s == m_state)
        return;
    m_state = s;
    if (!m_disabled)
        emit stateChanged();
    else
        m_pendingReset = true;
}

void TClientDataSet::setFieldValue(int field, const QVariant &v)
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw Error(QStringLiteral("数据集不在编辑状态, 不能修改字段 %1").arg(m_defs.at(field).name));
    m_editBuf[field] = TField::convert(m_defs.at(field), v);
    m_editAssigned.setBit(field);
    notifyRow(m_cur);
    if (TField *f = m_fields[field].get(); f->onChange)
        f->onChange(*f);
}

void TClientDataSet::startInsert(int at)
{
    requireActive();
    checkBrowseMode();
    const int n = int(m_defs.size());
    Rec r;
    r.status = Inserted;
    m_records.push_back(r);
    m_editRec = int(m_records.size()) - 1;
    setRecValues(m_editRec, Row(n));
    at = std::clamp(at, 0, int(m_view.size()));
    insertRows(at, {m_editRec}, at);
    m_eof = m_bof = false;
    m_editBuf = Row(n);
    m_editAssigned = QBitArray(n);
    setState(DataSetState::Insert);
    if (onNewRecord)
        onNewRecord(*this);
    scrolled();
}

void TClientDataSet::append()
{
    startInsert(int(m_view.size()));
}

void TClientDataSet::insert()
{
    startInsert(m_cur < 0 ? 0 : m_cur);
}

void TClientDataSet::edit()
{
    requireActive();
    if (m_state != DataSetState::Browse)
        return;
    if (m_view.isEmpty()) {
        append();
        return;
    }
    m_editRec = m_view.at(m_cur);
    m_editBuf = recValues(m_editRec);
    m_editAssigned = QBitArray(int(m_defs.size()));
    setState(DataSetState::Edit);
}

void TClientDataSet::addLog(int rec, ChangeKind kind, const Row &before, const QBitArray &assignedBefore,
                            RecStatus statusBefore)
{
    m_log.push_back(LogEntry{rec, kind, before, assignedBefore, statusBefore});
}

void TClientDataSet::post()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    Q_EMIT updateRecord();
    for (int i = 0; i < m_defs.size(); ++i) {
        const FieldDef &d = m_defs.at(i);
        if (d.required && !d.autoInc && isNullValue(m_editBuf.at(i)))
            throw Error(QStringLiteral("字段 %1 必须有值").arg(d.name));
    }
    if (beforePost)
        beforePost(*this);
    Rec &rec = m_records[m_editRec];
    if (m_state == DataSetState::Insert) {
        setRecValues(m_editRec, m_editBuf);
        extraOf(m_editRec).assigned = m_editAssigned;
        addLog(m_editRec, ChangeKind::Insert, {}, {}, Inserted);
    } else if (m_editAssigned.count(true) == 0) {
        cancel(); // nothing was assigned: no change to log
        return;
    } else {
        const Row before = recValues(m_editRec);
        addLog(m_editRec, ChangeKind::Modify, before, recAssigned(m_editRec), rec.status);
        if (rec.status == Unchanged) {
            extraOf(m_editRec).original = before;
            rec.status = Modified;
        } else if (rec.status == Inserted) {
            extraOf(m_editRec).assigned |= m_editAssigned;
        }
        setRecValues(m_editRec, m_editBuf);
    }
    const int slot = m_editRec;
    m_editRec = -1;
    m_editBuf.clear();
    if (!m_activeIndex.fields.isEmpty() || m_filtered) {
        const int from = m_cur;
        if (passesFilter(slot)) {
            m_view.removeAt(from);
            const int to = sortedPosition(slot);
            m_view.insert(from, slot);
            moveCurrentRow(to);
            setState(DataSetState::Browse);
            notifyRow(m_cur);
        } else {
            removeCurrentRow();
            setState(DataSetState::Browse);
        }
    } else {
        setState(DataSetState::Browse);
        notifyRow(m_cur);
    }
    if (afterPost)
        afterPost(*this);
}

void TClientDataSet::cancel()
{
    if (m_state == DataSetState::Insert) {
        // The insert ends before the row leaves the views: a grid moves its current row as the
        // row goes, and a move in insert state would post the very record being cancelled.
        const int rec = m_editRec;
        m_editRec = -1;
        m_editBuf.clear();
        setState(DataSetState::Browse);
        removeCurrentRow();
        m_records[rec].dead = true;
        setRecValues(rec, Row());
        m_eof = m_bof = m_view.isEmpty();
        scrolled();
    } else if (m_state == DataSetState::Edit) {
        m_editRec = -1;
        m_editBuf.clear();
        setState(DataSetState::Browse);
        notifyRow(m_cur);
    }
}

void TClientDataSet::checkBrowseMode()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
}

void TClientDataSet::deleteRecord()
{
    requireActive();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        cancel();
    if (m_view.isEmpty())
        throw Error(QStringLiteral("数据集为空, 没有可删除的记录"));
    if (beforeDelete)
        beforeDelete(*this);
    const int slot = m_view.at(m_cur);
    Rec &rec = m_records[slot];
    addLog(slot, ChangeKind::Delete, recValues(slot), recAssigned(slot), rec.status);
    rec.deleted = true;
    removeCurrentRow();
    m_eof = m_bof = m_view.isEmpty();
    if (afterDelete)
        afterDelete(*this);
    scrolled();
}

// ---------------------------------------------------------------------------------------------
// Change log

bool TClientDataSet::undoLastChange(bool followChange)
{
    requireActive();
    if (m_state != DataSetState::Browse)
        cancel();
    if (m_log.empty())
        return false;
    const LogEntry e = m_log.back();
    m_log.pop_back();
    Rec &rec = m_records[e.rec];
    switch (e.kind) {
    case ChangeKind::Insert:
        rec.dead = true;
        setRecValues(e.rec, Row());
        break;
    case ChangeKind::Modify: {
        setRecValues(e.rec, e.valuesBefore);
        RecExtra &x = extraOf(e.rec);
        x.assigned = e.assignedBefore;
        rec.status = e.statusBefore;
        if (rec.status == Unchanged)
            x.original.clear();
        break;
    }
    case ChangeKind::Delete:
        rec.deleted = false;
        break;
    }
    rebuildView();
    if (followChange && m_view.contains(e.rec))
        m_cur = int(m_view.indexOf(e.rec));
    m_eof = m_bof = m_view.isEmpty();
    notifyReset();
    scrolled();
    return true;
}

void TClientDataSet::cancelUpdates()
{
    requireActive();
    if (m_state != DataSetState::Browse)
        cancel();
    for (int i = 0; i < int(m_records.size()); ++i) {
        Rec &rec = m_records[std::size_t(i)];
        if (rec.status == Inserted) {
            rec.dead = true;
            setRecValues(i, Row());
            continue;
        }
        if (rec.status == Modified) {
            RecExtra &x = extraOf(i);
            x.values = std::move(x.original);
            x.original.clear();
            rec.status = Unchanged;
        }
        rec.deleted = false;
    }
    m_log.clear();
    rebuildView();
    m_eof = m_bof = m_view.isEmpty();
    notifyReset();
    scrolled();
}

void TClientDataSet::mergeChangeLog()
{
    requireActive();
    checkBrowseMode();
    for (int i = 0; i < int(m_records.size()); ++i) {
        Rec &rec = m_records[std::size_t(i)];
        if (rec.deleted && !rec.dead) {
            rec.dead = true;
            setRecValues(i, Row());
        }
        rec.status = Unchanged;
        if (rec.extra >= 0) {
            RecExtra &x = m_extras[std::size_t(rec.extra)];
            x.original.clear();
            x.assigned.clear();
        }
    }
    m_log.clear();
}

Delta TClientDataSet::delta() const
{
    return deltaOf(-1);
}

Delta TClientDataSet::recordDelta() const
{
    if (m_cur < 0 || m_cur >= m_view.size())
        return deltaOf(-2); // no current record: an empty delta
    return deltaOf(m_view.at(m_cur));
}

void TClientDataSet::mergeRecordChange()
{
    requireActive();
    checkBrowseMode();
    if (m_cur < 0 || m_cur >= m_view.size())
        return;
    const int slot = m_view.at(m_cur);
    Rec &rec = m_records[slot];
    rec.status = Unchanged;
    if (rec.extra >= 0) {
        RecExtra &x = m_extras[std::size_t(rec.extra)];
        x.original.clear();
        x.assigned.clear();
    }
    m_log.erase(std::remove_if(m_log.begin(), m_log.end(), [slot](const LogEntry &e) { return e.rec == slot; }),
                m_log.end());
}

Delta TClientDataSet::deltaOf(int onlyRec) const
{
    Delta d;
    d.fields = m_defs;
    const int n = int(m_defs.size());
    std::vector<bool> seen(m_records.size(), false);
    for (const LogEntry &e : m_log) {
        if (seen[e.rec] || (onlyRec != -1 && e.rec != onlyRec))
            continue;
        seen[e.rec] = true;
        const Rec &rec = m_records[e.rec];
        if (rec.dead || (rec.status == Inserted && rec.deleted))
            continue;
        DeltaChange c;
        const Row values = recValues(e.rec);
        const Row &original = recOriginal(e.rec);
        if (rec.status == Inserted) {
            const QBitArray &assigned = recAssigned(e.rec);
            c.kind = ChangeKind::Insert;
            c.newValues = values;
            c.assigned.resize(n);
            for (int i = 0; i < n; ++i)
                c.assigned[i] = assigned.size() > i && assigned.testBit(i);
        } else if (rec.deleted) {
            c.kind = ChangeKind::Delete;
            c.oldValues = rec.status == Modified ? original : values;
        } else if (rec.status == Modified) {
            c.kind = ChangeKind::Modify;
            c.oldValues = original;
            c.newValues = Row(n);
            c.assigned.resize(n);
            bool any = false;
            for (int i = 0; i < n; ++i) {
                const QVariant &a = original.at(i), &b = values.at(i);
                const bool changed = isNullValue(a) != isNullValue(b) || (!isNullValue(a) && a != b);
                c.assigned[i] = changed;
                if (changed)
                    c.newValues[i] = b;
                any = any || changed;
            }
            if (!any)
                continue; // edited back to what was loaded
        } else {
            continue;
        }
        d.changes.append(c);
    }
    return d;
}

// ---------------------------------------------------------------------------------------------
// Index and filter

TClientDataSet::IndexDef TClientDataSet::parseIndex(const QString &name, const QString &fields,
                                                    const QString &descFields) const
{
    IndexDef idx;
    idx.name = name;
    const QStringList desc = splitFieldList(descFields);
    for (QString part : splitFieldList(fields)) {
        bool descending = false;
        if (part.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive)) {
            descending = true;
            part = part.left(part.size() - 5).trimmed();
        } else if (part.endsWith(QLatin1String(" asc"), Qt::CaseInsensitive)) {
            part = part.left(part.size() - 4).trimmed();
        }
        const TField *f = fieldByName(part);
        descending = descending || desc.contains(f->fieldName(), Qt::CaseInsensitive);
        idx.fields.append(f->index());
        idx.descending.append(descending);
    }
    return idx;
}

void TClientDataSet::applyIndex(const IndexDef &index)
{
    checkBrowseMode();
    m_activeIndex = index;
    rebuildView();
    notifyReset();
}

void TClientDataSet::setIndexFieldNames(const QString &fields)
{
    const IndexDef idx = parseIndex(QString(), fields, QString());
    m_indexFields = fields;
    m_indexName.clear();
    applyIndex(idx);
}

void TClientDataSet::addIndex(const QString &name, const QString &fields, const QString &descFields)
{
    IndexDef idx = parseIndex(name, fields, descFields);
    for (IndexDef &existing : m_indexes)
        if (existing.name.compare(name, Qt::CaseInsensitive) == 0) {
            existing = idx;
            return;
        }
    m_indexes.append(idx);
}

void TClientDataSet::deleteIndex(const QString &name)
{
    for (int i = 0; i < m_indexes.size(); ++i)
        if (m_indexes.at(i).name.compare(name, Qt::CaseInsensitive) == 0) {
            m_indexes.removeAt(i);
            if (m_indexName.compare(name, Qt::CaseInsensitive) == 0) {
                m_indexName.clear();
                applyIndex(IndexDef());
            }
            return;
        }
    throw Error(QStringLiteral("索引 \"%1\" 不存在").arg(name));
}

void TClientDataSet::setIndexName(const QString &name)
{
    if (name.isEmpty()) {
        m_indexName.clear();
        m_indexFields.clear();
        applyIndex(IndexDef());
        return;
    }
    for (const IndexDef &idx : m_indexes)
        if (idx.name.compare(name, Qt::CaseInsensitive) == 0) {
            m_indexName = idx.name;
            m_indexFields.clear();
            applyIndex(idx);
            return;
        }
    throw Error(QStringLiteral("索引 \"%1\" 不存在").arg(name));
}

bool TClientDataSet::lessByIndex(int a, int b) const
{
    for (int i = 0; i < m_activeIndex.fields.size(); ++i) {
        const int f = m_activeIndex.fields.at(i);
        int c = compareValues(m_defs.at(f).type, recValue(a, f), recValue(b, f));
        if (m_activeIndex.descending.at(i))
            c = -c;
        if (c != 0)
            return c < 0;
    }
    return false;
}

void TClientDataSet::sortByIndex(QList<int> &recs) const
{
    const qsizetype n = recs.size();
    if (m_activeIndex.fields.isEmpty() || n < 2)
        return;
    std::vector<SortKeys> keys(std::size_t(m_activeIndex.fields.size()));
    for (qsizetype i = 0; i < m_activeIndex.fields.size(); ++i) {
        const int f = m_activeIndex.fields.at(i);
        const FieldType type = m_defs.at(f).type;
        SortKeys &k = keys[std::size_t(i)];
        k.kind = SortKeys::kindOf(type);
        k.descending = m_activeIndex.descending.at(i);
        k.null.reserve(std::size_t(n));
        for (int rec : recs) {
            std::u16string_view text;
            if (k.kind == SortKeys::Text && flatText(rec, f, text))
                k.takeText(text);
            else
                k.take(type, recValue(rec, f));
        }
        k.finish();
    }
    // Positions into recs, sorted stably so that equal keys keep their storage order.
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < int(n); ++i)
        order[std::size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        for (const SortKeys &k : keys) {
            const int c = k.compare(std::size_t(a), std::size_t(b));
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    QList<int> sorted;
    sorted.reserve(n);
    for (int i : order)
        sorted.append(recs.at(i));
    recs = std::move(sorted);
}

int TClientDataSet::sortedPosition(int rec) const
{
    if (m_activeIndex.fields.isEmpty()) {
        // Storage order: after the last visible record stored before it.
        const auto it = std::lower_bound(m_view.begin(), m_view.end(), rec);
        return int(it - m_view.begin());
    }
    const auto it = std::upper_bound(m_view.begin(), m_view.end(), rec,
                                     [this](int a, int b) { return lessByIndex(a, b); });
    return int(it - m_view.begin());
}

bool TClientDataSet::passesFilter(int rec)
{
    if (!m_filtered)
        return true;
    if (m_filterExpr && !m_filterExpr->matches([this, rec](int f) { return recValue(rec, f); }, filterCaseInsensitive))
        return false;
    if (!onFilterRecord)
        return true;
    struct Restore
    {
        int &slot;
        ~Restore() { slot = -1; }
    } restore{m_filterRec};
    m_filterRec = rec;
    return onFilterRecord(*this);
}

void TClientDataSet::rebuildView()
{
    const Bookmark keep = bookmark();
    const int oldRow = m_cur;
    m_view.clear();
    m_view.reserve(qsizetype(m_records.size()));
    for (int i = 0; i < int(m_records.size()); ++i)
        if (!m_records[i].dead && !m_records[i].deleted && passesFilter(i))
            m_view.append(i);
    sortByIndex(m_view);
    const int row = keep >= 0 ? int(m_view.indexOf(keep)) : -1;
    if (row >= 0)
        m_cur = row;
    else
        m_cur = m_view.isEmpty() ? -1 : std::clamp(oldRow, 0, int(m_view.size()) - 1);
}

void TClientDataSet::setFilter(const QString &expression)
{
    m_filterExpr = expression.trimmed().isEmpty() ? nullptr : FilterExpr::parse(expression, m_defs);
    m_filterText = expression;
    if (m_filtered && active())
        refilter();
}

void TClientDataSet::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    m_filtered = on;
    if (active())
        refilter();
}

void TClientDataSet::refilter()
{
    requireActive();
    checkBrowseMode();
    rebuildView();
    m_eof = m_bof = m_view.isEmpty();
    notifyReset();
    scrolled();
}

// ---------------------------------------------------------------------------------------------
// Data link

void TClientDataSet::disableControls()
{
    ++m_disabled;
}

void TClientDataSet::enableControls()
{
    if (m_disabled == 0 || --m_disabled > 0 || !m_pendingReset)
        return;
    m_pendingReset = false;
    emit dataSetReset();
    emit stateChanged();
    emit currentRowChanged(m_cur);
}

void TClientDataSet::notifyReset()
{
    if (m_disabled)
        m_pendingReset = true;
    else
        emit dataSetReset();
}

// While the controls are disabled every change becomes the one reset EnableControls sends.
void TClientDataSet::insertRows(int first, const QList<int> &recs, int current)
{
    if (recs.isEmpty())
        return;
    const int count = int(recs.size());
    const bool tell = !m_disabled;
    if (tell)
        emit rowsAboutToBeInserted(first, count);
    else
        m_pendingReset = true;
    for (int i = 0; i < count; ++i)
        m_view.insert(first + i, recs.at(i));
    m_cur = current;
    if (tell)
        emit rowsInserted(first, count);
}

void TClientDataSet::removeCurrentRow()
{
    const int row = m_cur;
    const bool tell = !m_disabled;
    if (tell)
        emit rowsAboutToBeRemoved(row, 1);
    else
        m_pendingReset = true;
    m_view.removeAt(row);
    m_cur = std::min(row, int(m_view.size()) - 1);
    if (tell)
        emit rowsRemoved(row, 1);
}

void TClientDataSet::moveCurrentRow(int to)
{
    const int from = m_cur;
    if (from == to)
        return;
    const bool tell = !m_disabled;
    if (tell)
        emit rowAboutToBeMoved(from, to);
    else
        m_pendingReset = true;
    m_view.move(from, to);
    m_cur = to;
    if (tell)
        emit rowMoved(from, to);
}

void TClientDataSet::notifyRow(int row)
{
    if (m_disabled)
        m_pendingReset = true;
    else if (row >= 0)
        emit rowChanged(row);
}

QVariant TClientDataSet::valueAt(int row, int field) const
{
    if (row < 0 || row >= m_view.size() || field < 0 || field >= m_defs.size())
        return QVariant();
    const int slot = m_view.at(row);
    if (slot == m_editRec && m_state != DataSetState::Browse)
        return m_editBuf.at(field);
    return recValue(slot, field);
}

QString TClientDataSet::displayTextAt(int row, int field) const
{
    if (field < 0 || field >= m_defs.size())
        return QString();
    return TField::displayTextOf(m_defs.at(field).type, valueAt(row, field));
}

} // namespace folioman::data
