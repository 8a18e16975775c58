#pragma once
// Rows kept flat: each column of a result in one contiguous array of its own plain form (int,
// 64-bit number, double, byte, or text units in one buffer with an end offset per value), and a
// QVariant made only when a value is asked for. A million rows then cost about what their
// values do, where a QVariant per value (32 bytes, plus a heap block per text) costs several
// times that.
//
// A value comes back as the very QVariant that went in: of the type the field's type gives it
// (see DataPacket.h) it is stored flat; Null as one bit; anything else (another type, an invalid
// date) is kept aside as it is.
#include "DataPacket.h"

#include <QHash>

#include <string_view>
#include <vector>

namespace folioman::data {

class FlatRows
{
public:
    void reset(const QList<FieldDef> &fields); // empties, and takes the columns' types
    void clear();                              // empties, keeping the columns
    // Appends a row of as many values as there are fields; answers its index.
    qint32 append(const Row &row);
    void reserve(qsizetype rows);
    // Rows written value by value, straight from a decoder, with no QVariant made: for each
    // field in order one put of the column's own form, putNull, or putAside (a value of any
    // other form, kept as it is); then endRow(). Integer fields take putInt32, largeint
    // putInt64, float and bcd putReal, boolean putBool, date putJulianDay, time putTimeMsecs,
    // datetime putDateTimeWord (localDateTimeWord), string and memo putUtf8 or putText, blob
    // putBlob. A row left unfinished (its decoder gave up) is dropped with truncate().
    void putNull(int field) { storeDefault(open(field, true, false)); }
    void putInt32(int field, qint32 v) { open(field, false, false).int32s.push_back(v); }
    void putInt64(int field, qint64 v) { open(field, false, false).int64s.push_back(v); }
    void putJulianDay(int field, qint64 day) { putInt64(field, day); }
    void putTimeMsecs(int field, int msecs) { putInt64(field, msecs); }
    void putReal(int field, double v) { open(field, false, false).reals.push_back(v); }
    void putBool(int field, bool v) { open(field, false, false).bytes.push_back(v ? 1 : 0); }
    void putDateTimeWord(int field, quint64 word) { open(field, false, false).words.push_back(word); }
    // False, with nothing put, when the bytes are not well-formed UTF-8.
    bool putUtf8(int field, const char *data, qsizetype size);
    void putText(int field, std::u16string_view text);
    void putBlob(int field, const char *data, qsizetype size);
    void putAside(int field, QVariant v);
    qint32 endRow();

    // Keeps the first `rows` rows and drops the rest, with any row written only in part: what a
    // load refused part-way undoes its rows with.
    void truncate(qsizetype rows);
    // Whether the columns are those of `fields`, one for one and of the same types.
    bool hasColumnsOf(const QList<FieldDef> &fields) const;

    qsizetype size() const { return m_rows; }
    int width() const { return int(m_columns.size()); }
    QVariant value(qint32 row, int field) const;
    Row row(qint32 row) const;
    // A text field's value in place, for sort keys: false when it is Null or kept aside.
    bool textAt(qint32 row, int field, std::u16string_view &text) const;
    // The bytes held, for the benchmarks: arrays as reserved, the values kept aside roughly.
    std::size_t bytesHeld() const;

private:
    enum class Kind : quint8 { Int32, Int64, Real, Byte, Word, Text, Bytes };
    struct Column
    {
        FieldType type = FieldType::String;
        Kind kind = Kind::Text;
        std::vector<bool> null;
        std::vector<bool> aside; // the value is in m_aside
        std::vector<qint32> int32s;
        std::vector<qint64> int64s; // 64-bit integers, Julian days, milliseconds of a day
        std::vector<double> reals;
        std::vector<quint8> bytes;  // booleans
        std::vector<quint64> words; // local date-times, as QDateTime holds them
        std::vector<char16_t> units; // texts, one after the other
        std::vector<char> blob;      // blobs, one after the other
        std::vector<quint32> ends;   // where each text or blob ends in its buffer
    };
    static Kind kindOf(FieldType type);
    Column &open(int field, bool null, bool aside)
    {
        Column &c = m_columns[std::size_t(field)];
        c.null.push_back(null);
        c.aside.push_back(aside);
        return c;
    }
    bool put(int field, const QVariant &v); // false: not of the column's own form, nothing put
    void storeDefault(Column &c);
    QVariant flatValue(const Column &c, qint32 row) const;

    std::vector<Column> m_columns;
    QHash<quint64, QVariant> m_aside; // row * width + field
    qint32 m_rows = 0;
};

} // namespace folioman::data
