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

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace folioman::data {

// A growing array of a plain type whose room can be written before it is counted: texts are
// converted straight into the column's buffer, where a vector would first zero the room or
// take a copy. It grows and fits with realloc, which moves a big block's pages rather than
// copying them, so fitting it after a load leaves no room unused at little cost.
template <typename T>
class PlainBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PlainBuffer() = default;
    PlainBuffer(const PlainBuffer &other) { append(other.data(), other.size()); }
    PlainBuffer(PlainBuffer &&other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    PlainBuffer &operator=(PlainBuffer other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        return *this;
    }
    ~PlainBuffer() { std::free(m_data); }

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }
    // Room for `n` more after the end, to be written and then counted with commit().
    T *room(std::size_t n)
    {
        if (m_capacity - m_size < n)
            resize(std::max({m_size + n, 2 * m_capacity, std::size_t(64)}));
        return m_data + m_size;
    }
    void commit(std::size_t n) { m_size += n; }
    void append(const T *from, std::size_t n)
    {
        if (n == 0)
            return;
        std::memcpy(room(n), from, n * sizeof(T));
        m_size += n;
    }
    void truncate(std::size_t n) { m_size = std::min(m_size, n); }
    void fit()
    {
        if (m_capacity > m_size)
            resize(m_size);
    }

private:
    void resize(std::size_t capacity)
    {
        if (capacity == 0) {
            std::free(m_data);
            m_data = nullptr;
        } else if (T *moved = static_cast<T *>(std::realloc(m_data, capacity * sizeof(T)))) {
            m_data = moved;
        } else {
            throw std::bad_alloc();
        }
        m_capacity = capacity;
    }

    T *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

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
    void putNull(int field)
    {
        Column &c = col(field);
        c.null.set(std::size_t(m_rows));
        storeDefault(c);
    }
    void putInt32(int field, qint32 v) { col(field).int32s.push_back(v); }
    void putInt64(int field, qint64 v) { col(field).int64s.push_back(v); }
    void putJulianDay(int field, qint64 day) { putInt64(field, day); }
    void putTimeMsecs(int field, int msecs) { putInt64(field, msecs); }
    void putReal(int field, double v) { col(field).reals.push_back(v); }
    void putBool(int field, bool v) { col(field).bytes.push_back(v ? 1 : 0); }
    void putDateTimeWord(int field, quint64 word) { col(field).words.push_back(word); }
    // False, with nothing put, when the bytes are not well-formed UTF-8.
    bool putUtf8(int field, const char *data, qsizetype size);
    void putText(int field, std::u16string_view text);
    void putBlob(int field, const char *data, qsizetype size);
    void putAside(int field, QVariant v);
    qint32 endRow();

    // Keeps the first `rows` rows and drops the rest, with any row written only in part: what a
    // load refused part-way undoes its rows with.
    void truncate(qsizetype rows);
    // Gives back the room the arrays grew beyond their contents, once a load is whole (not
    // after each piece of one: the next would grow them again).
    void fit();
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
    // One bit a row, the words made only as far as the last row marked: a value stored flat,
    // which most are, touches no bit at all.
    struct Bits
    {
        std::vector<quint64> words;
        void set(std::size_t row)
        {
            if (row / 64 >= words.size())
                words.resize(row / 64 + 1);
            words[row / 64] |= quint64(1) << (row % 64);
        }
        bool test(std::size_t row) const { return row / 64 < words.size() && (words[row / 64] >> (row % 64)) & 1; }
        void truncate(std::size_t rows);
    };
    struct Column
    {
        FieldType type = FieldType::String;
        Kind kind = Kind::Text;
        Bits null;
        Bits aside; // the value is in m_aside
        std::vector<qint32> int32s;
        std::vector<qint64> int64s; // 64-bit integers, Julian days, milliseconds of a day
        std::vector<double> reals;
        std::vector<quint8> bytes;  // booleans
        std::vector<quint64> words; // local date-times, as QDateTime holds them
        PlainBuffer<char16_t> units; // texts, one after the other
        PlainBuffer<char> blob;      // blobs, one after the other
        std::vector<quint32> ends;   // where each text or blob ends in its buffer
    };
    static Kind kindOf(FieldType type);
    Column &col(int field) { return m_columns[std::size_t(field)]; }
    bool put(int field, const QVariant &v); // false: not of the column's own form, nothing put
    void storeDefault(Column &c);
    QVariant flatValue(const Column &c, qint32 row) const;

    std::vector<Column> m_columns;
    QHash<quint64, QVariant> m_aside; // row * width + field
    qint32 m_rows = 0;
};

} // namespace folioman::data
