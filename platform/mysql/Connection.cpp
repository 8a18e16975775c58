#include "Connection.h"

#include "EmbeddedServer.h"
#include "PacketCodec.h"
#include "Paths.h"
#include "Settings.h"
#include "SqlError.h"
#include "Utf8.h"

#include <mysql.h>

#include <QDateTime>
#include <QtEndian>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace folioman::mysql {

using data::DataPacket;
using data::FieldDef;
using data::FieldType;

namespace {

// The client library keeps per-thread state; a thread may hold several connections, so the
// state lives as long as the thread's last connection.
thread_local int t_connectionsOnThread = 0;

void threadAttach()
{
    if (t_connectionsOnThread++ == 0)
        mysql_thread_init();
}

void threadDetach()
{
    if (--t_connectionsOnThread == 0)
        mysql_thread_end();
}

constexpr unsigned BinaryCharset = 63;

FieldType fieldType(const MYSQL_FIELD &f)
{
    const bool binary = f.charsetnr == BinaryCharset;
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
        return FieldType::Integer;
    case MYSQL_TYPE_LONG:
        return (f.flags & UNSIGNED_FLAG) ? FieldType::LargeInt : FieldType::Integer;
    case MYSQL_TYPE_LONGLONG:
        return FieldType::LargeInt;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return FieldType::Float;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return FieldType::Bcd;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return FieldType::Date;
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
        return FieldType::Time;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
        return FieldType::DateTime;
    case MYSQL_TYPE_BIT:
        return f.length == 1 ? FieldType::Boolean : FieldType::LargeInt;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        return binary ? FieldType::Blob : FieldType::Memo;
    case MYSQL_TYPE_GEOMETRY:
        return FieldType::Blob;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
        return binary ? FieldType::Blob : FieldType::String;
    default:
        return FieldType::String;
    }
}

template <typename T>
bool parseNumber(const char *p, const char *end, T &out)
{
    const auto r = std::from_chars(p, end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// What parseNumber reads as an integer, by a plain loop for the usual lengths (at most 19
// digits, which cannot overflow 64 bits): an optional '-' for signed types, then only digits,
// within the type's range.
template <typename T>
bool parseInteger(const char *p, const char *end, T &out)
{
    const bool negative = std::is_signed_v<T> && p != end && *p == '-';
    const char *q = p + (negative ? 1 : 0);
    if (q == end || end - q > 19)
        return parseNumber(p, end, out);
    quint64 v = 0;
    for (; q != end; ++q) {
        const unsigned digit = unsigned(uchar(*q)) - '0';
        if (digit > 9)
            return false;
        v = v * 10 + digit;
    }
    const quint64 limit = quint64(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    if (v > limit)
        return false;
    out = T(negative ? 0 - v : v); // modular: -2^63 comes out right
    return true;
}

// What parseNumber reads as a double. A decimal of the form [-]digits[.digits] whose digits
// make an integer m of at most 2^53, with at most 22 after the point, is m / 10^k exactly
// rounded: both are exact doubles and one division rounds once, as the general parser does.
// Anything else (exponents, long digit strings) goes to the general parser.
bool parseReal(const char *p, const char *end, double &out)
{
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = p != end && *p == '-';
    const char *q = p + (negative ? 1 : 0);
    quint64 m = 0;
    int digits = 0, fraction = 0;
    const auto readDigits = [&] {
        const char *from = q;
        for (unsigned digit; q != end && (digit = unsigned(uchar(*q)) - '0') <= 9; ++q, ++digits)
            m = m * 10 + digit;
        return q - from;
    };
    bool plain = readDigits() > 0;
    if (plain && q != end && *q == '.') {
        ++q;
        fraction = int(readDigits());
        plain = fraction > 0;
    }
    if (!plain || q != end || digits > 19 || m > (quint64(1) << 53) || fraction > 22)
        return parseNumber(p, end, out);
    const double v = double(m) / powers[fraction];
    out = negative ? -v : v;
    return true;
}

// "yyyy-MM-dd"; the zero date of old rows reads as Null.
QDate parseDate(const char *p, unsigned long len)
{
    int y = 0, m = 0, d = 0;
    if (len < 10 || !parseNumber(p, p + 4, y) || !parseNumber(p + 5, p + 7, m) || !parseNumber(p + 8, p + 10, d))
        return {};
    return QDate(y, m, d);
}

// "HH:mm:ss[.ffffff]"
QTime parseTime(const char *p, unsigned long len)
{
    int h = 0, m = 0, s = 0, ms = 0;
    if (len < 8 || !parseNumber(p, p + 2, h) || !parseNumber(p + 3, p + 5, m) || !parseNumber(p + 6, p + 8, s))
        return {};
    if (len > 9 && p[8] == '.') {
        const unsigned long digits = std::min<unsigned long>(3, len - 9);
        parseNumber(p + 9, p + 9 + digits, ms);
        for (unsigned long i = digits; i < 3; ++i)
            ms *= 10;
    }
    return QTime(h, m, s, ms);
}

QVariant fieldValue(FieldType type, const char *p, unsigned long len)
{
    switch (type) {
    case FieldType::Integer: {
        int v = 0;
        return parseNumber(p, p + len, v) ? QVariant(v) : QVariant();
    }
    case FieldType::LargeInt: {
        qint64 v = 0;
        if (parseNumber(p, p + len, v))
            return QVariant(v);
        quint64 u = 0;
        return parseNumber(p, p + len, u) ? QVariant(qint64(u)) : QVariant();
    }
    case FieldType::Float:
    case FieldType::Bcd: {
        double v = 0;
        return parseNumber(p, p + len, v) ? QVariant(v) : QVariant();
    }
    case FieldType::Boolean:
        return QVariant(len > 0 && p[len - 1] != 0);
    case FieldType::Date: {
        const QDate d = parseDate(p, len);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Time: {
        const QTime t = parseTime(p, len);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case FieldType::DateTime: {
        const QDate d = parseDate(p, len);
        if (!d.isValid())
            return {};
        const QTime t = len > 11 ? parseTime(p + 11, len - 11) : QTime(0, 0);
        return t.isValid() ? QVariant(QDateTime(d, t)) : QVariant();
    }
    case FieldType::Blob:
        return QVariant(QByteArray(p, qsizetype(len)));
    case FieldType::String:
    case FieldType::Memo:
        break;
    }
    return QVariant(QString::fromUtf8(p, qsizetype(len)));
}

// BIT columns arrive as big-endian bytes.
QVariant bitValue(FieldType type, const char *p, unsigned long len)
{
    quint64 v = 0;
    for (unsigned long i = 0; i < len; ++i)
        v = (v << 8) | quint8(p[i]);
    return type == FieldType::Boolean ? QVariant(v != 0) : QVariant(qint64(v));
}

QList<FieldDef> fieldDefs(MYSQL *db, MYSQL_RES *res)
{
    MY_CHARSET_INFO cs;
    mysql_get_character_set_info(db, &cs);
    const unsigned mbmax = cs.mbmaxlen ? cs.mbmaxlen : 1;

    const unsigned n = mysql_num_fields(res);
    const MYSQL_FIELD *fields = mysql_fetch_fields(res);
    QList<FieldDef> defs;
    defs.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        const MYSQL_FIELD &f = fields[i];
        FieldDef def;
        def.name = QString::fromUtf8(f.name, f.name_length);
        def.type = fieldType(f);
        if (def.type == FieldType::String)
            def.size = int(f.length / mbmax);
        def.autoInc = f.flags & AUTO_INCREMENT_FLAG;
        def.key = f.flags & PRI_KEY_FLAG;
        def.required = (f.flags & NOT_NULL_FLAG) && (f.flags & NO_DEFAULT_VALUE_FLAG) && !def.autoInc;
        def.table = QString::fromUtf8(f.org_table, f.org_table_length);
        def.readOnly = f.org_name_length == 0; // an expression, not a column
        defs.append(def);
    }
    return defs;
}

void readPacket(MYSQL *db, MYSQL_RES *res, DataPacket &packet)
{
    packet.fields = fieldDefs(db, res);
    packet.rows.clear();
    const unsigned n = mysql_num_fields(res);
    const MYSQL_FIELD *fields = mysql_fetch_fields(res);
    QList<bool> isBit(n);
    for (unsigned i = 0; i < n; ++i)
        isBit[i] = fields[i].type == MYSQL_TYPE_BIT;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long *lengths = mysql_fetch_lengths(res);
        data::Row values;
        values.reserve(n);
        for (unsigned i = 0; i < n; ++i) {
            const FieldType type = packet.fields.at(i).type;
            if (!row[i])
                values.append(QVariant());
            else if (isBit[i])
                values.append(bitValue(type, row[i], lengths[i]));
            else
                values.append(fieldValue(type, row[i], lengths[i]));
        }
        packet.rows.append(std::move(values));
    }
}

// CBOR items written into a list of pieces, in the shortest forms QCborStreamWriter writes.
// A big answer is never one growing array: each piece stays where it was written until the
// server has handed it to the socket and frees it, so the answer costs its bytes once and no
// regrowth copies them. Pieces start small (a one-row answer takes one small allocation) and
// grow to kMaxPiece.
class CborOut
{
public:
    static constexpr qsizetype kFirstPiece = 4096;
    static constexpr qsizetype kMaxPiece = qsizetype(1) << 20;

    // The first piece holds at least firstRoom bytes.
    CborOut(QByteArrayList &pieces, qsizetype firstRoom) : m_pieces(pieces)
    {
        startPiece(std::max(firstRoom, kFirstPiece));
    }
    // After finish() and once the pieces have been taken: writes a new item into the list.
    void restart(qsizetype firstRoom)
    {
        m_pieces.clear();
        m_done = 0;
        startPiece(std::max(firstRoom, kFirstPiece));
    }
    CborOut(const CborOut &) = delete;
    CborOut &operator=(const CborOut &) = delete;

    // The head of an item of major type `major` with argument `arg`; answers its length.
    static int head(char *buf, uchar major, quint64 arg)
    {
        const char m = char(major << 5);
        if (arg < 24) {
            buf[0] = char(m | char(arg));
            return 1;
        }
        const int size = arg <= 0xff ? 1 : arg <= 0xffff ? 2 : arg <= 0xffffffffu ? 4 : 8;
        buf[0] = char(m | (size == 1 ? 24 : size == 2 ? 25 : size == 4 ? 26 : 27));
        for (int i = 0; i < size; ++i)
            buf[size - i] = char(arg >> (8 * i));
        return size + 1;
    }
    void head(uchar major, quint64 arg)
    {
        char *at = room(9);
        if (arg < 24) { // the usual case, kept apart so that it costs a store
            *at = char((major << 5) | int(arg));
            m_at = at + 1;
            return;
        }
        m_at = at + head(at, major, arg);
    }
    void null() { *room(1) = char(0xf6); }
    void boolean(bool b) { *room(1) = char(b ? 0xf5 : 0xf4); }
    void integer(qint64 n) { n >= 0 ? head(0, quint64(n)) : head(1, quint64(-1 - n)); }
    void real(double d)
    {
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        bits = qToBigEndian(bits);
        char *buf = room(9);
        buf[0] = char(0xfb);
        std::memcpy(buf + 1, &bits, sizeof bits);
    }
    void bytes(const char *p, qsizetype n)
    {
        head(2, quint64(n));
        append(p, n);
    }
    void text(const char *p, qsizetype n)
    {
        // Well-formed text goes on the wire as it came; anything else as QString::fromUtf8 reads it.
        if (data::isUtf8(p, n)) {
            ownText(p, n);
        } else {
            const QByteArray utf8 = QString::fromUtf8(p, n).toUtf8();
            head(3, quint64(utf8.size()));
            append(utf8.constData(), utf8.size());
        }
    }

    // Text of our own (keys, type names), known to be UTF-8: without the check a value needs.
    void ownText(const char *p, qsizetype n)
    {
        if (n <= 0xff && m_limit - m_at >= n + 2) { // short text with room: one check, one copy
            if (n < 24) {
                *m_at++ = char(0x60 | int(n));
            } else {
                *m_at++ = char(0x78);
                *m_at++ = char(n);
            }
            std::memcpy(m_at, p, size_t(n));
            m_at += n;
            return;
        }
        head(3, quint64(n));
        append(p, n);
    }

    // n bytes at the end of the current piece, to be written by the caller (n at most 9 + the
    // first piece's room, so that what must stay in one place does).
    char *room(qsizetype n)
    {
        if (m_limit - m_at < n)
            nextPiece(n);
        char *at = m_at;
        m_at += n;
        return at;
    }
    // Bytes of any length, split over pieces where they do not fit.
    void append(const char *p, qsizetype n)
    {
        while (n > 0) {
            if (m_at == m_limit)
                nextPiece(1);
            const qsizetype k = std::min<qsizetype>(n, m_limit - m_at);
            std::memcpy(m_at, p, size_t(k));
            m_at += k;
            p += k;
            n -= k;
        }
    }
    // The first piece's bytes so far (the head of the answer is written there).
    char *firstData() { return m_pieces.isEmpty() ? m_piece.data() : m_pieces.front().data(); }
    qsizetype written() const { return m_at - m_piece.constData(); } // of the current piece
    qsizetype size() const { return m_done + written(); }             // of all pieces
    bool inFirstPiece() const { return m_pieces.isEmpty(); }

    // Closes the last piece; the writer is not used afterwards.
    void finish()
    {
        m_piece.truncate(written());
        if (!m_piece.isEmpty() || m_pieces.isEmpty())
            m_pieces.append(std::move(m_piece));
        m_piece = QByteArray();
        m_at = m_limit = nullptr;
    }

private:
    void startPiece(qsizetype size)
    {
        m_piece = QByteArray(size, Qt::Uninitialized);
        m_at = m_piece.data();
        m_limit = m_at + size;
    }
    void nextPiece(qsizetype atLeast)
    {
        const qsizetype size = std::max(atLeast, std::min(m_piece.size() * 2, kMaxPiece));
        m_done += written();
        m_piece.truncate(written());
        m_pieces.append(std::move(m_piece));
        startPiece(size);
    }

    QByteArrayList &m_pieces;
    QByteArray m_piece; // being written, sized to its capacity until finished
    char *m_at = nullptr;
    char *m_limit = nullptr;
    qsizetype m_done = 0; // the bytes of the pieces before the current one
};

void putDigits(char *out, int value, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

// What parseNumber<int> reads from exactly n characters (an optional '-', then digits), without
// the general parser: a date-time column has six of these in every value.
bool fieldNumber(const char *p, int n, int &out)
{
    const bool negative = n > 0 && p[0] == '-';
    int i = negative ? 1 : 0;
    if (i == n)
        return false;
    int v = 0;
    for (; i < n; ++i) {
        const unsigned digit = unsigned(p[i]) - '0';
        if (digit > 9)
            return false;
        v = v * 10 + int(digit);
    }
    out = negative ? -v : v;
    return true;
}

// QDate::isValid(y, m, d) of the Gregorian calendar, for the years 1..9999 the wire carries.
bool isValidDate(int y, int m, int d)
{
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= (m == 2 && leap ? 29 : days[m - 1]);
}

// Whether the n characters at p are digits; their value in v.
bool digitsAt(const char *p, int n, int &v)
{
    v = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned digit = unsigned(uchar(p[i])) - '0';
        if (digit > 9)
            return false;
        v = v * 10 + int(digit);
    }
    return true;
}

// "yyyy-MM-dd" of a date fieldValue takes as valid; false for those it reads as Null.
bool dateText(const char *p, unsigned long len, char *out)
{
    int y = 0, m = 0, d = 0;
    if (len >= 10 && digitsAt(p, 4, y) && digitsAt(p + 5, 2, m) && digitsAt(p + 8, 2, d)) {
        // The server's own form: the digits are those to be written.
        if (!isValidDate(y, m, d))
            return false;
        std::memcpy(out, p, 10);
        out[4] = out[7] = '-';
        return true;
    }
    if (len < 10 || !fieldNumber(p, 4, y) || !fieldNumber(p + 5, 2, m) || !fieldNumber(p + 8, 2, d)
        || !isValidDate(y, m, d))
        return false;
    putDigits(out, y, 4);
    out[4] = '-';
    putDigits(out + 5, m, 2);
    out[7] = '-';
    putDigits(out + 8, d, 2);
    return true;
}

// "HH:mm:ss" of a time fieldValue takes as valid (the wire carries no fractions).
bool timeText(const char *p, unsigned long len, char *out)
{
    int h = 0, m = 0, s = 0;
    if (len >= 8 && digitsAt(p, 2, h) && digitsAt(p + 3, 2, m) && digitsAt(p + 6, 2, s)) {
        if (h > 23 || m > 59 || s > 59)
            return false;
        std::memcpy(out, p, 8);
        out[2] = out[5] = ':';
        return true;
    }
    if (len < 8 || !fieldNumber(p, 2, h) || !fieldNumber(p + 3, 2, m) || !fieldNumber(p + 6, 2, s)
        || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return false;
    putDigits(out, h, 2);
    out[2] = ':';
    putDigits(out + 3, m, 2);
    out[5] = ':';
    putDigits(out + 6, s, 2);
    return true;
}

// One value as the packet readPacket builds would carry it, written from the server's text.
void encodeValue(CborOut &w, FieldType type, bool bit, const char *p, unsigned long len)
{
    if (!p)
        return w.null();
    if (bit) {
        quint64 v = 0;
        for (unsigned long i = 0; i < len; ++i)
            v = (v << 8) | quint8(p[i]);
        return type == FieldType::Boolean ? w.boolean(v != 0) : w.integer(qint64(v));
    }
    switch (type) {
    case FieldType::Integer: {
        int v = 0;
        return parseInteger(p, p + len, v) ? w.integer(v) : w.null();
    }
    case FieldType::LargeInt: {
        qint64 v = 0;
        if (parseInteger(p, p + len, v))
            return w.integer(v);
        quint64 u = 0;
        return parseInteger(p, p + len, u) ? w.integer(qint64(u)) : w.null();
    }
    case FieldType::Float:
    case FieldType::Bcd: {
        double v = 0;
        return parseReal(p, p + len, v) ? w.real(v) : w.null();
    }
    case FieldType::Boolean:
        return w.boolean(len > 0 && p[len - 1] != 0);
    case FieldType::Date: {
        char buf[10];
        return dateText(p, len, buf) ? w.ownText(buf, 10) : w.null();
    }
    case FieldType::Time: {
        char buf[8];
        return timeText(p, len, buf) ? w.ownText(buf, 8) : w.null();
    }
    case FieldType::DateTime: {
        // Rewritten from the server's text: the value as stored, with no time-zone rules asked.
        char buf[19];
        if (!dateText(p, len, buf))
            return w.null();
        buf[10] = 'T';
        if (len > 11) {
            if (!timeText(p + 11, len - 11, buf + 11))
                return w.null();
        } else {
            std::memcpy(buf + 11, "00:00:00", 8);
        }
        return w.ownText(buf, 19);
    }
    case FieldType::Blob:
        return w.bytes(p, qsizetype(len));
    case FieldType::String:
    case FieldType::Memo:
        break;
    }
    w.text(p, qsizetype(len));
}

// The type names as the wire spells them, taken once from the codec.
const QByteArray &typeNameBytes(FieldType type)
{
    static const auto names = [] {
        std::array<QByteArray, size_t(FieldType::Boolean) + 1> a;
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = data::fieldTypeName(FieldType(i)).toLatin1();
        return a;
    }();
    return names[size_t(type)];
}

// data::writePacketHead of the FieldDefs fieldDefs would build, byte for byte, written from the
// result's own field descriptions: a short answer spends more on its head than on its rows.
void writeHead(CborOut &w, MYSQL *db, const MYSQL_FIELD *fields, const QVarLengthArray<FieldType, 32> &types)
{
    MY_CHARSET_INFO cs;
    mysql_get_character_set_info(db, &cs);
    const unsigned mbmax = cs.mbmaxlen ? cs.mbmaxlen : 1;
    const auto key = [&w](const char *k) { w.ownText(k, qsizetype(std::strlen(k))); };
    w.head(5, 2);
    key("fields");
    w.head(4, quint64(types.size()));
    for (qsizetype i = 0; i < types.size(); ++i) {
        const MYSQL_FIELD &f = fields[i];
        const bool autoInc = f.flags & AUTO_INCREMENT_FLAG;
        w.head(5, 8);
        key("name");
        w.text(f.name, qsizetype(f.name_length));
        key("type");
        const QByteArray &type = typeNameBytes(types[i]);
        w.ownText(type.constData(), type.size());
        key("size");
        w.integer(types[i] == FieldType::String ? int(f.length / mbmax) : 0);
        key("required");
        w.boolean((f.flags & NOT_NULL_FLAG) && (f.flags & NO_DEFAULT_VALUE_FLAG) && !autoInc);
        key("readonly");
        w.boolean(f.org_name_length == 0);
        key("autoinc");
        w.boolean(autoInc);
        key("key");
        w.boolean(f.flags & PRI_KEY_FLAG);
        key("table");
        w.text(f.org_table, qsizetype(f.org_table_length));
    }
    key("rows");
}

// The most bytes writeHead can write for these fields, "rows" and the rows array's head
// included: every name could grow threefold if it were not UTF-8.
qsizetype headBound(const MYSQL_FIELD *fields, unsigned n)
{
    qsizetype bound = 32;
    for (unsigned i = 0; i < n; ++i)
        bound += 100 + 3 * (qsizetype(fields[i].name_length) + qsizetype(fields[i].org_table_length));
    return bound;
}

constexpr int RowsGap = 9; // the longest head of an array

// Closes a packet begun with its head of headSize bytes and a gap of RowsGap behind it: the
// rows array's head goes into the end of the gap, and the packet's head moves up to meet it
// (the head is small; the rows stay where they were written).
void closePacket(CborOut &w, QByteArrayList &out, qsizetype headSize, quint64 count)
{
    w.finish();
    char rowsHead[RowsGap];
    const int rowsHeadSize = CborOut::head(rowsHead, 4, count);
    QByteArray &first = out.front();
    char *d = first.data();
    std::memcpy(d + headSize + RowsGap - rowsHeadSize, rowsHead, size_t(rowsHeadSize));
    std::memmove(d + RowsGap - rowsHeadSize, d, size_t(headSize));
    first.remove(0, RowsGap - rowsHeadSize);
}

// The packet of a result as CBOR, each row written as it is fetched: byte for byte what
// packetToBytes gives for the packet readPacket would build, without the packet, in pieces to
// be sent one after another. The rows array's count is known only at the end, so a gap is
// left for its head behind the packet's head, which is sure to fit in the first piece.
// With parts, the rows written so far leave as a packet of their own whenever they reach the
// part's size and another row follows, so that the answer left is never without rows; every
// part carries the same head. partsSent tells whether any did.
void encodeResult(MYSQL *db, MYSQL_RES *res, QByteArrayList &out, const AnswerParts *parts, bool &partsSent)
{
    const unsigned n = mysql_num_fields(res);
    const MYSQL_FIELD *fields = mysql_fetch_fields(res);
    QVarLengthArray<FieldType, 32> types;
    QVarLengthArray<bool, 32> isBit;
    for (unsigned i = 0; i < n; ++i) {
        types.append(fieldType(fields[i]));
        isBit.append(fields[i].type == MYSQL_TYPE_BIT);
    }
    out.clear();
    const qsizetype headRoom = headBound(fields, n) + RowsGap;
    CborOut w(out, headRoom);
    writeHead(w, db, fields, types);
    if (!w.inFirstPiece()) // headBound is wrong: no packet rather than a wrong one
        throw Error(QStringLiteral("数据包的字段描述超出了预留的空间"));
    const qsizetype headSize = w.written();
    w.room(RowsGap);
    QByteArray head; // kept for the parts after the first
    qsizetype partSize = parts ? std::max<qsizetype>(1, parts->firstPart) : 0;
    qsizetype partEnd = parts ? w.size() + partSize : std::numeric_limits<qsizetype>::max();
    quint64 count = 0;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        if (w.size() >= partEnd) [[unlikely]] {
            if (head.isEmpty())
                head = QByteArray(w.firstData(), headSize);
            closePacket(w, out, headSize, count);
            QByteArrayList part = std::move(out);
            partsSent = true;
            parts->send(std::move(part));
            partSize = std::max<qsizetype>(1, std::min(partSize * 2, parts->largestPart));
            // Room for the whole part in its first piece where that is not above a piece's
            // limit: a part then costs one or two allocations.
            w.restart(std::max(headRoom, std::min(headSize + RowsGap + partSize, CborOut::kMaxPiece)));
            w.append(head.constData(), headSize);
            w.room(RowsGap);
            partEnd = w.size() + partSize;
            count = 0;
        }
        const unsigned long *lengths = mysql_fetch_lengths(res);
        w.head(4, n);
        for (unsigned i = 0; i < n; ++i)
            encodeValue(w, types[i], isBit[i], row[i], lengths[i]);
        ++count;
    }
    closePacket(w, out, headSize, count);
}

// An UPDATE tells how many rows its condition found beside how many it changed; the delta
// resolvers need the former to tell "unchanged" from "gone".
qint64 matchedRows(MYSQL *db, qint64 affected)
{
    const char *info = mysql_info(db);
    if (!info)
        return affected;
    static const QRegularExpression matched(QStringLiteral("Rows matched: *(\\d+)"));
    const auto m = matched.match(QString::fromUtf8(info));
    return m.hasMatch() ? m.captured(1).toLongLong() : affected;
}

} // namespace

ServerAddress ServerAddress::fromSettings()
{
    const QString section = QStringLiteral("Database");
    ServerAddress a;
    a.host = win::ReadSetting(section, QStringLiteral("Host"), QString()).trimmed();
    a.port = win::ReadSettingInt(section, QStringLiteral("Port"), 3306);
    a.user = win::ReadSetting(section, QStringLiteral("User"), QStringLiteral("folioman"));
    a.password = win::ReadSetting(section, QStringLiteral("Password"), QString());
    a.socket = win::ReadSetting(section, QStringLiteral("Socket"), QString()).trimmed();
    return a;
}

Connection::Connection(const QString &database, const ServerAddress &address)
    : m_embedded(address.isEmbedded())
{
    EmbeddedServer::ensureClientLibrary();
    const QString ownSocket = m_embedded ? EmbeddedServer::socketPath() : QString();
    if (m_embedded && (!EmbeddedServer::isRunning() || ownSocket.isEmpty()))
        throw Error(QStringLiteral("嵌入式数据库未启动"));
    threadAttach();
    m_db = mysql_init(nullptr);
    if (!m_db) {
        threadDetach();
        throw Error(QStringLiteral("数据库连接无法建立: 内存不足"));
    }
    mysql_options(m_db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // LOAD DATA LOCAL would let the server ask this program for any file it can read.
    const unsigned int noLocalFiles = 0;
    mysql_options(m_db, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
    // A connection lives as long as the client it serves, and a client may sit idle for days
    // (a workstation left on overnight): the server's idle limit (eight hours by default) must
    // not close it under the client. The longest the server allows is a year.
    mysql_options(m_db, MYSQL_INIT_COMMAND, "SET SESSION wait_timeout = 31536000");
    const QByteArray db = database.toUtf8();
    const QByteArray host = address.host.toUtf8();
    // The program's own server is reached as its administrator on a socket only this
    // account can open; an outside server with the account of the settings.
    const QByteArray user = m_embedded ? QByteArray("root") : address.user.toUtf8();
    const QByteArray password = address.password.toUtf8();
    const QByteArray socket = (m_embedded ? ownSocket : address.socket).toLocal8Bit();
    if (!mysql_real_connect(m_db, m_embedded || host.isEmpty() ? nullptr : host.constData(), user.constData(),
                            m_embedded ? nullptr : password.constData(), db.isEmpty() ? nullptr : db.constData(),
                            m_embedded ? 0 : unsigned(address.port), socket.isEmpty() ? nullptr : socket.constData(),
                            CLIENT_MULTI_STATEMENTS | CLIENT_MULTI_RESULTS)) {
        const SqlError error(mysql_errno(m_db), QString::fromUtf8(mysql_error(m_db)));
        mysql_close(m_db);
        threadDetach();
        throw error;
    }
    mysql_autocommit(m_db, 1);
    EmbeddedServer::connectionOpened();
}

Connection::~Connection()
{
    mysql_close(m_db);
    threadDetach();
    EmbeddedServer::connectionClosed();
}

void Connection::fail(const QString &sql) const
{
    QString detail;
    if (!sql.isEmpty())
        detail = QLatin1Char('\n') + sql.left(2000);
    throw SqlError(mysql_errno(m_db), QString::fromUtf8(mysql_error(m_db)), detail);
}

void Connection::send(const QByteArray &sql)
{
    if (mysql_real_query(m_db, sql.constData(), sql.size()))
        fail();
}

// Reads every result of the statement batch just sent. A failing statement ends the batch:
// the server runs none after it.
ExecResult Connection::drain(bool keepLast, DataPacket *packet, QByteArrayList *pieces, const AnswerParts *parts)
{
    ExecResult total;
    bool partsSent = false; // of the result set that is the answer so far
    for (;;) {
        if (MYSQL_RES *res = mysql_use_result(m_db)) {
            if (keepLast && packet) {
                readPacket(m_db, res, *packet);
            } else if (keepLast && pieces) {
                try {
                    // This result set replaces the one before: so must it at the receiver.
                    if (std::exchange(partsSent, false))
                        parts->discard();
                    encodeResult(m_db, res, *pieces, parts, partsSent);
                } catch (...) {
                    // The sink has gone (or the packet could not be written): the rest of the
                    // answer is read, so that the connection can serve the next call.
                    skipRest(res);
                    throw;
                }
            } else {
                while (mysql_fetch_row(res)) {
                }
            }
            const bool broken = mysql_errno(m_db) != 0;
            mysql_free_result(res);
            if (broken)
                fail();
        } else if (mysql_field_count(m_db) != 0) {
            fail();
        } else {
            const qint64 affected = qint64(mysql_affected_rows(m_db));
            total.affected += affected;
            total.matched += matchedRows(m_db, affected);
            if (const quint64 id = mysql_insert_id(m_db))
                total.lastInsertId = m_lastInsertId = id;
        }
        if (m_depth > 0 && !(m_db->server_status & SERVER_STATUS_IN_TRANS))
            m_batchLeftTransaction = true;
        const int next = mysql_next_result(m_db);
        if (next < 0)
            return total;
        if (next > 0)
            fail();
    }
}

DataPacket Connection::query(const QString &sql)
{
    send(sql.toUtf8());
    DataPacket packet;
    drain(true, &packet);
    return packet;
}

QByteArrayList Connection::queryPieces(const QString &sql, const AnswerParts *parts)
{
    send(sql.toUtf8());
    QByteArrayList pieces;
    drain(true, nullptr, &pieces, parts);
    if (pieces.isEmpty())
        pieces.append(data::packetToBytes(DataPacket()));
    return pieces;
}

QByteArray Connection::queryBytes(const QString &sql)
{
    const QByteArrayList pieces = queryPieces(sql);
    return pieces.size() == 1 ? pieces.front() : pieces.join();
}

ExecResult Connection::run(const QString &sql)
{
    send(sql.toUtf8());
    return drain(false, nullptr);
}

qint64 Connection::execute(const QString &sql)
{
    return executeCounted(sql).affected;
}

ExecResult Connection::executeCounted(const QString &sql)
{
    Transaction t(*this);
    m_batchLeftTransaction = false;
    const ExecResult result = run(sql);
    t.commit();
    return result;
}

void Connection::begin()
{
    const QByteArray sql = m_depth == 0 ? QByteArray("START TRANSACTION") : "SAVEPOINT folioman_" + QByteArray::number(m_depth);
    if (mysql_real_query(m_db, sql.constData(), sql.size()))
        fail();
    ++m_depth;
}

void Connection::commit()
{
    if (m_depth <= 0)
        return;
    --m_depth;
    const QByteArray sql = m_depth == 0 ? QByteArray("COMMIT") : "RELEASE SAVEPOINT folioman_" + QByteArray::number(m_depth);
    if (mysql_real_query(m_db, sql.constData(), sql.size())) {
        const SqlError error(mysql_errno(m_db), QString::fromUtf8(mysql_error(m_db)));
        if (m_depth == 0)
            mysql_rollback(m_db);
        throw error;
    }
}

void Connection::streamRows(const QString &sql, const RawColumnsSink &columns, const RawRowSink &row)
{
    send(sql.toUtf8());
    MYSQL_RES *res = mysql_use_result(m_db);
    if (!res) {
        if (mysql_field_count(m_db) != 0)
            fail(sql);
        drain(false, nullptr);
        return;
    }
    const unsigned n = mysql_num_fields(res);
    const MYSQL_FIELD *fields = mysql_fetch_fields(res);
    QList<RawColumn> cols(n);
    for (unsigned i = 0; i < n; ++i) {
        const MYSQL_FIELD &f = fields[i];
        RawColumn &c = cols[i];
        c.name = QByteArray(f.name, f.name_length);
        if (f.type == MYSQL_TYPE_BIT)
            c.kind = RawColumn::Bit;
        else if (IS_NUM(f.type) && f.type != MYSQL_TYPE_TIMESTAMP && f.type != MYSQL_TYPE_YEAR)
            c.kind = RawColumn::Number;
        else if (f.charsetnr == BinaryCharset && fieldType(f) == FieldType::Blob)
            c.kind = RawColumn::Binary;
        else
            c.kind = RawColumn::Text;
    }
    try {
        if (columns)
            columns(cols);
        while (MYSQL_ROW r = mysql_fetch_row(res))
            row(r, mysql_fetch_lengths(res));
    } catch (...) {
        // The rest of the result must still be read, or the connection is out of step.
        skipRest(res);
        throw;
    }
    const bool broken = mysql_errno(m_db) != 0;
    mysql_free_result(res);
    if (broken)
        fail(sql);
    while (mysql_next_result(m_db) == 0) {
        if (MYSQL_RES *more = mysql_use_result(m_db))
            mysql_free_result(more);
    }
}

void Connection::skipRest(MYSQL_RES *res) noexcept
{
    while (mysql_fetch_row(res)) {
    }
    mysql_free_result(res);
    // Each later result of the batch must be taken and freed before the next is asked for.
    while (mysql_next_result(m_db) == 0) {
        if (MYSQL_RES *more = mysql_use_result(m_db)) {
            while (mysql_fetch_row(more)) {
            }
            mysql_free_result(more);
        }
    }
}

void Connection::rollback() noexcept
{
    if (m_depth <= 0)
        return;
    --m_depth;
    const QByteArray sql = m_depth == 0 ? QByteArray("ROLLBACK") : "ROLLBACK TO SAVEPOINT folioman_" + QByteArray::number(m_depth);
    mysql_real_query(m_db, sql.constData(), sql.size());
}

quint64 Connection::lastInsertId() const
{
    return m_lastInsertId;
}

QString Connection::quote(const QString &value) const
{
    const QByteArray utf8 = value.toUtf8();
    QByteArray out(utf8.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n = mysql_real_escape_string(m_db, out.data(), utf8.constData(), utf8.size());
    out.truncate(qsizetype(n));
    return QLatin1Char('\'') + QString::fromUtf8(out) + QLatin1Char('\'');
}

bool Connection::isValidIdentifier(const QString &name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                            || c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

QString Connection::identifier(const QString &name)
{
    if (!isValidIdentifier(name))
        throw Error(QStringLiteral("无效的名称: ") + name.left(64));
    return QLatin1Char('`') + name + QLatin1Char('`');
}

std::unique_ptr<Connection> openConnection(const QString &database)
{
    return std::make_unique<Connection>(database, ServerAddress::fromSettings());
}

} // namespace folioman::mysql
