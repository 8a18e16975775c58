#include "DatabaseDump.h"

#include "ConsoleLog.h"
#include "Connection.h"
#include "Error.h"
#include "Gbk.h"
#include "MaintenanceGate.h"
#include "Paths.h"
#include "SqlError.h"
#include "SqlScript.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>

namespace folioman::admin {

using mysql::Connection;
using mysql::RawColumn;

namespace {

// The first and the last line of every backup: a restore takes nothing else.
const QByteArray BackupHeader = QByteArrayLiteral("-- folioman database backup, ");
const QByteArray BackupTrailer = QByteArrayLiteral("-- end of backup");

// Extended INSERTs are cut at this size, well below the server's packet limit.
constexpr qsizetype MaxInsertBytes = 1 << 20;
constexpr qsizetype FlushBytes = 4 << 20;

class ScriptWriter
{
public:
    explicit ScriptWriter(QIODevice &out) : m_out(out) { m_buffer.reserve(FlushBytes + MaxInsertBytes); }

    void line(const QByteArray &text)
    {
        m_buffer += text;
        m_buffer += '\n';
        flushIfFull();
    }
    void line(const QString &text) { line(text.toUtf8()); }
    QByteArray &buffer() { return m_buffer; }

    void flushIfFull()
    {
        if (m_buffer.size() >= FlushBytes)
            flush();
    }
    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        if (m_out.write(m_buffer) != m_buffer.size())
            throw Error(QStringLiteral("备份文件写入失败: ") + m_out.errorString());
        startWriteback(m_written, m_buffer.size());
        m_written += m_buffer.size();
        m_buffer.clear();
    }
    qint64 written() const { return m_written + m_buffer.size(); }

private:
    // A backup file is synced before it is renamed into place. Handing each part to the disk
    // as soon as it is written lets that happen while the rows are still being read, so the
    // final sync has little left to wait for.
    void startWriteback(qint64 at, qint64 size)
    {
        auto *file = qobject_cast<QFileDevice *>(&m_out);
        if (!file || file->handle() < 0 || !file->flush())
            return;
        sync_file_range(file->handle(), at, size, SYNC_FILE_RANGE_WRITE); // a hint: its failure changes nothing
    }

    QIODevice &m_out;
    QByteArray m_buffer;
    qint64 m_written = 0;
};

QByteArray backquoted(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('`'), QLatin1String("``"));
    return (QLatin1Char('`') + n + QLatin1Char('`')).toUtf8();
}

// The bytes that a string literal cannot hold as they are.
constexpr bool needsEscape(unsigned char b)
{
    return b == 0 || b == '\'' || b == '\\' || b == '\n' || b == '\r' || b == 0x1a;
}

void appendEscaped(QByteArray &out, const char *p, unsigned long len)
{
    out += '\'';
    unsigned long run = 0; // start of the bytes not yet copied
    for (unsigned long i = 0; i < len; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (!needsEscape(b))
            continue;
        out.append(p + run, qsizetype(i - run));
        run = i + 1;
        switch (b) {
        case 0: out += "\\0"; break;
        case '\'': out += "\\'"; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += "\\Z"; break;
        }
    }
    out.append(p + run, qsizetype(len - run));
    out += '\'';
}

void appendHex(QByteArray &out, const char *p, unsigned long len)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "X'";
    const qsizetype at = out.size();
    out.resize(at + qsizetype(len) * 2);
    char *d = out.data() + at;
    for (unsigned long i = 0; i < len; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        *d++ = digits[b >> 4];
        *d++ = digits[b & 15];
    }
    out += '\'';
}

void appendValue(QByteArray &out, RawColumn::Kind kind, const char *p, unsigned long len)
{
    if (!p) {
        out += "NULL";
        return;
    }
    switch (kind) {
    case RawColumn::Number:
        out.append(p, qsizetype(len));
        break;
    case RawColumn::Bit: {
        quint64 v = 0;
        for (unsigned long i = 0; i < len; ++i)
            v = (v << 8) | static_cast<unsigned char>(p[i]);
        out += QByteArray::number(v);
        break;
    }
    case RawColumn::Binary:
        appendHex(out, p, len);
        break;
    case RawColumn::Text:
        appendEscaped(out, p, len);
        break;
    }
}

// One row as "(v,v,...)".
void appendRow(QByteArray &out, const QList<RawColumn> &columns, const char *const *values, const unsigned long *lengths)
{
    out += '(';
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i)
            out += ',';
        appendValue(out, columns.at(i).kind, values[i], lengths[i]);
    }
    out += ')';
}

// The rows of one table as extended INSERTs, each cut once it has reached MaxInsertBytes.
class InsertWriter
{
public:
    InsertWriter(ScriptWriter &w, QByteArray head, qint64 &rows) : m_w(w), m_head(std::move(head)), m_rows(rows) {}

    // The buffer to append the next row's "(...)" to.
    QByteArray &beginRow()
    {
        QByteArray &b = m_w.buffer();
        if (m_start < 0) {
            m_start = b.size();
            b += m_head;
        } else {
            b += ',';
        }
        return b;
    }
    void endRow()
    {
        ++m_rows;
        QByteArray &b = m_w.buffer();
        if (b.size() - m_start >= MaxInsertBytes) {
            b += ";\n";
            m_start = -1;
            m_w.flushIfFull();
        }
    }
    void finish()
    {
        if (m_start >= 0)
            m_w.buffer() += ";\n";
        m_start = -1;
    }

private:
    ScriptWriter &m_w;
    const QByteArray m_head;
    qint64 &m_rows;
    qsizetype m_start = -1; // where the open statement begins in the buffer, -1 for none
};

// The session every connection of a dump reads with: the same text for the same value.
const QString DumpSession = QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ; "
                                           "SET SESSION time_zone='+00:00', SESSION lock_wait_timeout=60, NAMES utf8mb4");

// The rows of one key range, as the ranges' reader wrote them: each row's "(...)" one after
// the other, and where each ends.
struct RangeRows
{
    QByteArray text;
    std::vector<qsizetype> ends;
    std::exception_ptr error;
    bool done = false;
};

// Helper connections that read key ranges side by side. Each takes its snapshot in the
// constructor, which must run while the dump's connection holds the global read lock, so
// that every snapshot sees the same committed state as the dump's own.
class RangeReaders
{
public:
    RangeReaders(const ConnectionFactory &open, int count)
    {
        try {
            for (int i = 0; i < count; ++i)
                m_threads.emplace_back([this, open] { run(open); });
        } catch (const std::system_error &) { // no more threads: the dump reads alone
            m_failed = true;
        }
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ready == int(m_threads.size()); });
    }
    ~RangeReaders()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }
    RangeReaders(const RangeReaders &) = delete;
    RangeReaders &operator=(const RangeReaders &) = delete;

    // False when a helper could not be opened or could not take its snapshot.
    bool usable() const { return !m_failed; }

    // Runs every query of queries on the helpers and hands each one's rows to take, in the
    // order of queries, on the calling thread. A failed query throws its error here.
    void readInOrder(const QList<QByteArray> &queries, const std::function<void(const RangeRows &)> &take)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queries = queries;
            m_results.assign(size_t(queries.size()), RangeRows());
            m_next = 0;
            m_taken = 0;
            m_buffered = 0;
        }
        m_changed.notify_all();
        for (qsizetype i = 0; i < queries.size(); ++i) {
            RangeRows rows;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_results[size_t(i)].done; });
                rows = std::move(m_results[size_t(i)]);
                m_buffered -= rows.text.size();
                m_taken = i + 1;
            }
            m_changed.notify_all();
            if (rows.error)
                std::rethrow_exception(rows.error);
            take(rows);
        }
    }

private:
    // Ranges read ahead of the one being written: enough to keep every helper busy, bounded
    // in bytes so that ranges of large values cannot pile up.
    static constexpr qsizetype Ahead = 8;
    static constexpr qsizetype AheadBytes = 64 << 20;

    bool mayTake() const
    {
        if (m_next >= m_queries.size() || m_next >= m_taken + Ahead)
            return false;
        return m_next == m_taken || m_buffered < AheadBytes;
    }

    void run(const ConnectionFactory &open)
    {
        std::unique_ptr<Connection> c;
        try {
            c = open();
            c->run(DumpSession);
            c->run(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT"));
        } catch (...) {
            c.reset();
        }
        {
            const std::lock_guard lock(m_mutex);
            ++m_ready;
            if (!c)
                m_failed = true;
        }
        m_changed.notify_all();
        if (!c)
            return;
        for (;;) {
            qsizetype index;
            QByteArray sql;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || mayTake(); });
                if (m_stop)
                    break;
                index = m_next++;
                sql = m_queries.at(index);
            }
            RangeRows rows;
            try {
                QList<RawColumn> columns;
                c->streamRows(
                    QString::fromUtf8(sql), [&](const QList<RawColumn> &cols) { columns = cols; },
                    [&](const char *const *values, const unsigned long *lengths) {
                        appendRow(rows.text, columns, values, lengths);
                        rows.ends.push_back(rows.text.size());
                    });
            } catch (...) {
                rows.error = std::current_exception();
            }
            rows.done = true;
            {
                const std::lock_guard lock(m_mutex);
                m_buffered += rows.text.size();
                m_results[size_t(index)] = std::move(rows);
            }
            m_changed.notify_all();
        }
        try {
            c->run(QStringLiteral("COMMIT"));
        } catch (...) {
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_ready = 0;
    bool m_failed = false;
    bool m_stop = false;
    QList<QByteArray> m_queries;
    std::vector<RangeRows> m_results;
    qsizetype m_next = 0;     // the next query a helper takes
    qsizetype m_taken = 0;    // the ranges handed out so far
    qsizetype m_buffered = 0; // bytes of ranges read and not yet handed out
};

QString cell(const data::DataPacket &packet, int row, const QString &name)
{
    for (int i = 0; i < packet.fields.size(); ++i)
        if (packet.fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return packet.rows.value(row).value(i).toString();
    throw Error(QStringLiteral("数据库没有回答列 ") + name);
}

// A table that can be read in ranges of its one integer key column.
struct KeyedTable
{
    QByteArray key; // back-quoted
    qint64 dataBytes = 0; // the server's estimates
    qint64 rows = 0;
    bool innodb = false;
};

// A range holds about this much of the table.
constexpr qsizetype RangeBytes = 1 << 20;
// Up to this many ranges a table's keys are taken as they come; beyond it (and beyond what
// its estimated rows need) the keys are sparse and the ranges are made wider.
constexpr qsizetype MaxRanges = 1024;

// The queries that read table in key ranges, ascending; empty when it is read in one piece.
QList<QByteArray> rangeQueries(Connection &c, const QByteArray &name, const QByteArray &select, const KeyedTable &table,
                               qint64 keysPerRange)
{
    // A scan of the whole table follows the key; the server may rather read a secondary index
    // that holds every column, in its own order, and then so must the ranges' reading.
    const auto plan = c.query(QString::fromUtf8("EXPLAIN " + select));
    const QString access = cell(plan, 0, QStringLiteral("type"));
    if (plan.rows.size() != 1
        || !(access == QLatin1String("ALL") || (access == QLatin1String("index") && cell(plan, 0, QStringLiteral("key")) == QLatin1String("PRIMARY"))))
        return {};
    const auto bounds = c.query(QString::fromUtf8("SELECT MIN(" + table.key + "), MAX(" + table.key + ") FROM " + name));
    const QVariant low = bounds.rows.value(0).value(0);
    const QVariant high = bounds.rows.value(0).value(1);
    if (low.isNull() || high.isNull())
        return {};
    bool ok1 = false;
    bool ok2 = false;
    // Keys beyond the signed 64-bit range are read in one piece.
    const qint64 lo = low.toString().toLongLong(&ok1);
    const qint64 hi = high.toString().toLongLong(&ok2);
    if (!ok1 || !ok2 || hi < lo)
        return {};
    if (keysPerRange <= 0) {
        // The estimates lag behind large changes (they are refreshed in the background), and
        // are missing for a table that was just filled: then rows are taken to be short.
        const qint64 rowBytes = table.rows > 0 && table.dataBytes > 0 ? std::max<qint64>(1, table.dataBytes / table.rows) : 256;
        keysPerRange = std::clamp<qint64>(RangeBytes / rowBytes, 1, 4096);
    }
    const __int128 span = __int128(hi) - lo + 1;
    __int128 step = keysPerRange;
    // Keys far sparser than the rows (as the estimate counts them): fewer, wider ranges.
    const __int128 most = std::max<__int128>(MaxRanges, __int128(2) * table.rows / keysPerRange);
    if (span / step > most)
        step = (span + most - 1) / most;
    if (span <= step)
        return {};
    QList<QByteArray> queries;
    for (__int128 from = lo; from <= hi; from += step) {
        const __int128 to = std::min<__int128>(from + step - 1, hi);
        queries.append(select + " WHERE " + table.key + " BETWEEN " + QByteArray::number(qint64(from)) + " AND "
                       + QByteArray::number(qint64(to)) + " ORDER BY " + table.key);
    }
    return queries;
}


struct Routine
{
    QString name;
    QString type; // PROCEDURE or FUNCTION
};

struct Trigger
{
    QString name;
    QString table;
};

// Views that use other views come after them.
QStringList orderViews(const QStringList &views, const QHash<QString, QString> &definitions)
{
    QStringList ordered;
    QStringList pending = views;
    while (!pending.isEmpty()) {
        bool progressed = false;
        for (qsizetype i = 0; i < pending.size(); ++i) {
            const QString &v = pending.at(i);
            bool waits = false;
            for (const QString &other : pending)
                if (other != v && definitions.value(v).contains(QString::fromUtf8(backquoted(other)), Qt::CaseInsensitive))
                    waits = true;
            if (!waits) {
                ordered.append(v);
                pending.removeAt(i);
                progressed = true;
                break;
            }
        }
        if (!progressed) { // a cycle cannot be created by the server; keep the rest as listed
            ordered += pending;
            break;
        }
    }
    return ordered;
}

// The names a statement writes with a qualifier ("x.y" or "x.y.z": x names a database, or in
// the short form also a table), and the first word of the statement. String literals are
// skipped; the text of executable comments (/*! ... */) counts as code.
struct StatementNames
{
    QString firstWord;
    QStringList qualifiers;      // x of every x.y
    QStringList databaseQualifiers; // x of every x.y.z
};

StatementNames namesOf(const QString &sql)
{
    struct Token
    {
        QString text;
        enum Kind { Word, Quoted, Dot, Other } kind;
    };
    QList<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() >= 0x80; };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = i + 2;
            if (j < n && sql.at(j) == QLatin1Char('M'))
                ++j;
            if (j < n && sql.at(j) == QLatin1Char('!')) { // executable: its text is code
                ++j;
                while (j < n && sql.at(j).isDigit())
                    ++j;
                i = j;
            } else {
                const qsizetype end = sql.indexOf(QLatin1String("*/"), j);
                i = end < 0 ? n : end + 2;
            }
        } else if (c == QLatin1Char('*') && i + 1 < n && sql.at(i + 1) == QLatin1Char('/')) {
            i += 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            QString text;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                const QChar d = sql.at(j);
                if (d == QLatin1Char('\\') && c != QLatin1Char('`') && j + 1 < n) {
                    text += sql.at(++j);
                } else if (d == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        text += c;
                        ++j;
                    } else {
                        break;
                    }
                } else {
                    text += d;
                }
            }
            i = j + 1;
            // A string literal is no name; a double-quoted text is one in the ANSI mode.
            tokens.append({text, c == QLatin1Char('\'') ? Token::Other : Token::Quoted});
        } else if (c == QLatin1Char('.')) {
            tokens.append({QStringLiteral("."), Token::Dot});
            ++i;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            const QString word = sql.mid(i, j - i);
            // X'..' and B'..' literals, and numbers such as 1.5 or 2e3, are no names.
            if (j < n && sql.at(j) == QLatin1Char('\'') && word.size() == 1) {
                i = j;
                continue;
            }
            const bool number = word.at(0).isDigit();
            tokens.append({word, number ? Token::Other : Token::Word});
            i = j;
        } else {
            tokens.append({QString(c), Token::Other});
            ++i;
        }
    }
    StatementNames names;
    if (!tokens.isEmpty() && tokens.first().kind == Token::Word)
        names.firstWord = tokens.first().text.toUpper();
    auto isName = [](const Token &t) { return t.kind == Token::Word || t.kind == Token::Quoted; };
    for (qsizetype k = 0; k + 2 < tokens.size(); ++k) {
        if (!isName(tokens.at(k)) || tokens.at(k + 1).kind != Token::Dot)
            continue;
        if (k > 0 && tokens.at(k - 1).kind == Token::Dot)
            continue; // the middle of a longer name
        names.qualifiers.append(tokens.at(k).text);
        if (k + 4 < tokens.size() && isName(tokens.at(k + 2)) && tokens.at(k + 3).kind == Token::Dot)
            names.databaseQualifiers.append(tokens.at(k).text);
    }
    return names;
}

QString currentDatabase(Connection &c)
{
    const QString db = c.query(QStringLiteral("SELECT DATABASE()")).rows.value(0).value(0).toString();
    if (db.isEmpty())
        throw Error(QStringLiteral("没有选择数据库"));
    return db;
}

// The console's dumps read large tables on this many connections besides their own.
DumpReaders readersOf(const QString &database)
{
    DumpReaders readers;
    const mysql::ServerAddress address = mysql::ServerAddress::fromSettings(); // read here, not on the helpers' threads
    readers.open = [database, address] { return std::make_unique<Connection>(database, address); };
    return readers;
}

} // namespace

DumpStats writeDump(Connection &c, QIODevice &out, const Progress &progress, const DumpReaders &readers)
{
    DumpStats stats;
    ScriptWriter w(out);

    c.run(DumpSession);
    // The read lock only covers taking the snapshot and reading the definitions; the rows are
    // then read from the snapshot while clients may work again.
    c.run(QStringLiteral("FLUSH TABLES WITH READ LOCK"));
    c.run(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT"));
    try {
        QStringList tables;
        QStringList views;
        const auto list = c.query(QStringLiteral("SHOW FULL TABLES"));
        for (const auto &row : list.rows) {
            const QString type = row.value(1).toString();
            (type == QLatin1String("VIEW") ? views : tables).append(row.value(0).toString());
        }
        QHash<QString, QString> tableDefinitions;
        for (const QString &t : tables)
            tableDefinitions.insert(t, c.query(QStringLiteral("SHOW CREATE TABLE ") + QString::fromUtf8(backquoted(t)))
                                           .rows.value(0)
                                           .value(1)
                                           .toString());
        // Every column by name: SELECT * leaves out invisible ones (such as a primary key added
        // to an existing table), whose values are data as well.
        QHash<QString, QByteArray> columnLists;
        // The InnoDB tables whose primary key is one integer column, with the server's size
        // estimates: their rows come in key order from a scan as from ranges of the key.
        QHash<QString, KeyedTable> keyed;
        QHash<QString, int> keyColumns;
        static const QStringList integers{QStringLiteral("tinyint"), QStringLiteral("smallint"), QStringLiteral("mediumint"),
                                          QStringLiteral("int"), QStringLiteral("bigint")};
        for (const auto &col : c.query(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, COLUMN_KEY, DATA_TYPE FROM "
                                                      "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                                      "ORDER BY TABLE_NAME, ORDINAL_POSITION"))
                                   .rows) {
            const QString table = col.value(0).toString();
            QByteArray &list = columnLists[table];
            if (!list.isEmpty())
                list += ',';
            list += backquoted(col.value(1).toString());
            if (col.value(2).toString() == QLatin1String("PRI") && ++keyColumns[table] == 1
                && integers.contains(col.value(3).toString(), Qt::CaseInsensitive))
                keyed[table].key = backquoted(col.value(1).toString());
        }
        for (auto k = keyColumns.cbegin(); k != keyColumns.cend(); ++k)
            if (k.value() != 1)
                keyed.remove(k.key());
        if (readers.open && readers.count > 0 && !keyed.isEmpty()) {
            for (const auto &row : c.query(QStringLiteral("SELECT TABLE_NAME, ENGINE, DATA_LENGTH, TABLE_ROWS FROM "
                                                          "information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                                          "AND TABLE_TYPE = 'BASE TABLE'"))
                                       .rows) {
                const auto k = keyed.find(row.value(0).toString());
                if (k == keyed.end())
                    continue;
                if (row.value(1).toString().compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) != 0) {
                    keyed.erase(k);
                    continue;
                }
                k->dataBytes = row.value(2).toLongLong();
                k->rows = row.value(3).toLongLong();
                k->innodb = true;
            }
        }
        for (auto k = keyed.begin(); k != keyed.end();)
            k = k->innodb ? std::next(k) : keyed.erase(k);
        QHash<QString, QString> viewDefinitions;
        for (const QString &v : views)
            viewDefinitions.insert(v, c.query(QStringLiteral("SHOW CREATE VIEW ") + QString::fromUtf8(backquoted(v)))
                                          .rows.value(0)
                                          .value(1)
                                          .toString());
        views = orderViews(views, viewDefinitions);

        QList<Routine> routines;
        for (const auto &row : c.query(QStringLiteral("SELECT ROUTINE_NAME, ROUTINE_TYPE FROM information_schema.ROUTINES "
                                                      "WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY ROUTINE_TYPE DESC, ROUTINE_NAME"))
                                    .rows)
            routines.append({row.value(0).toString(), row.value(1).toString()});
        QList<std::pair<QString, QString>> routineDefinitions; // sql_mode, text
        for (const Routine &r : routines) {
            const auto p = c.query(QStringLiteral("SHOW CREATE ") + r.type + QLatin1Char(' ')
                                   + QString::fromUtf8(backquoted(r.name)));
            routineDefinitions.append({cell(p, 0, QStringLiteral("sql_mode")),
                                       cell(p, 0, QStringLiteral("Create ") + (r.type == QLatin1String("FUNCTION")
                                                                                  ? QStringLiteral("Function")
                                                                                  : QStringLiteral("Procedure")))});
        }

        QList<Trigger> triggers;
        for (const auto &row : c.query(QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS "
                                                      "WHERE TRIGGER_SCHEMA = DATABASE() ORDER BY EVENT_OBJECT_TABLE, ACTION_ORDER"))
                                    .rows)
            triggers.append({row.value(0).toString(), row.value(1).toString()});
        QHash<QString, QList<std::pair<QString, QString>>> triggersOfTable;
        for (const Trigger &t : triggers) {
            const auto p = c.query(QStringLiteral("SHOW CREATE TRIGGER ") + QString::fromUtf8(backquoted(t.name)));
            triggersOfTable[t.table].append({cell(p, 0, QStringLiteral("sql_mode")),
                                             cell(p, 0, QStringLiteral("SQL Original Statement"))});
        }
        // The helpers take their snapshots while the lock still holds every commit back.
        std::unique_ptr<RangeReaders> helpers;
        if (!keyed.isEmpty()) {
            helpers = std::make_unique<RangeReaders>(readers.open, readers.count);
            if (!helpers->usable())
                helpers.reset();
        }
        c.run(QStringLiteral("UNLOCK TABLES"));

        const int objects = int(tables.size() + views.size() + routines.size());
        int done = 0;
        int lastPercent = -1;
        auto step = [&] {
            ++done;
            const int percent = objects ? int((done * 100.0) / objects + 0.5) : 100;
            if (progress && percent != lastPercent)
                progress(percent);
            lastPercent = percent;
        };
        if (progress) {
            progress(0);
            lastPercent = 0;
        }

        w.line(BackupHeader + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8());
        w.line(QByteArrayLiteral("SET @folioman_sql_mode=@@SQL_MODE, @folioman_fk=@@FOREIGN_KEY_CHECKS, "
                                 "@folioman_uc=@@UNIQUE_CHECKS, @folioman_tz=@@TIME_ZONE;"));
        w.line(QByteArrayLiteral("SET NAMES utf8mb4;"));
        w.line(QByteArrayLiteral("SET SQL_MODE='NO_AUTO_VALUE_ON_ZERO', FOREIGN_KEY_CHECKS=0, UNIQUE_CHECKS=0, "
                                 "TIME_ZONE='+00:00';"));

        for (const QString &t : tables) {
            const QByteArray name = backquoted(t);
            w.line(QByteArray());
            w.line("DROP TABLE IF EXISTS " + name + ';');
            w.line(tableDefinitions.value(t).toUtf8() + ';');

            const QByteArray columnList = columnLists.value(t);
            const QByteArray head = "INSERT INTO " + name + " (" + columnList + ") VALUES ";
            const QByteArray select = "SELECT " + columnList + " FROM " + name;
            InsertWriter insert(w, head, stats.rows);
            const QList<QByteArray> ranges =
                helpers && keyed.contains(t) ? rangeQueries(c, name, select, keyed.value(t), readers.keysPerRange) : QList<QByteArray>();
            if (!ranges.isEmpty()) {
                helpers->readInOrder(ranges, [&](const RangeRows &rows) {
                    qsizetype from = 0;
                    for (const qsizetype end : rows.ends) {
                        insert.beginRow().append(rows.text.constData() + from, end - from);
                        insert.endRow();
                        from = end;
                    }
                });
                stats.ranges += ranges.size();
            } else {
                QList<RawColumn> columns;
                c.streamRows(
                    QString::fromUtf8(select), [&](const QList<RawColumn> &cols) { columns = cols; },
                    [&](const char *const *values, const unsigned long *lengths) {
                        appendRow(insert.beginRow(), columns, values, lengths);
                        insert.endRow();
                    });
            }
            insert.finish();
            for (const auto &[mode, text] : triggersOfTable.value(t)) {
                w.line("SET SQL_MODE=" + c.quote(mode).toUtf8() + ';');
                w.line(QByteArrayLiteral("DELIMITER ;;"));
                w.line(text.toUtf8() + ";;");
                w.line(QByteArrayLiteral("DELIMITER ;"));
                ++stats.triggers;
            }
            if (!triggersOfTable.value(t).isEmpty())
                w.line(QByteArrayLiteral("SET SQL_MODE='NO_AUTO_VALUE_ON_ZERO';"));
            ++stats.tables;
            step();
        }

        for (const QString &v : views) {
            w.line(QByteArray());
            w.line("DROP VIEW IF EXISTS " + backquoted(v) + ';');
            w.line(viewDefinitions.value(v).toUtf8() + ';');
            ++stats.views;
            step();
        }

        for (qsizetype i = 0; i < routines.size(); ++i) {
            const Routine &r = routines.at(i);
            const auto &[mode, text] = routineDefinitions.at(i);
            w.line(QByteArray());
            w.line("DROP " + r.type.toUtf8() + " IF EXISTS " + backquoted(r.name) + ';');
            w.line("SET SQL_MODE=" + c.quote(mode).toUtf8() + ';');
            w.line(QByteArrayLiteral("DELIMITER ;;"));
            w.line(text.toUtf8() + ";;");
            w.line(QByteArrayLiteral("DELIMITER ;"));
            ++stats.routines;
            step();
        }

        w.line(QByteArray());
        w.line(QByteArrayLiteral("SET SQL_MODE=@folioman_sql_mode, FOREIGN_KEY_CHECKS=@folioman_fk, "
                                 "UNIQUE_CHECKS=@folioman_uc, TIME_ZONE=@folioman_tz;"));
        w.line(BackupTrailer);
        w.flush();
        c.run(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            c.run(QStringLiteral("ROLLBACK"));
            c.run(QStringLiteral("UNLOCK TABLES"));
        } catch (...) {
        }
        throw;
    }
    if (progress && stats.tables + stats.views + stats.routines == 0)
        progress(100);
    stats.bytes = w.written();
    return stats;
}

QString restoreScriptProblem(const QString &script, const QString &database, const QStringList &databases)
{
    const QString untouched = QStringLiteral("数据库未改动。");
    if (!script.startsWith(QString::fromUtf8(BackupHeader)))
        return QStringLiteral("文件不是本程序的数据库备份 (没有备份的文件头), ") + untouched;
    QString end = script;
    while (end.endsWith(QLatin1Char('\n')) || end.endsWith(QLatin1Char('\r')))
        end.chop(1);
    if (!end.endsWith(QLatin1Char('\n') + QString::fromUtf8(BackupTrailer)))
        return QStringLiteral("备份文件不完整 (没有结尾行 \"%1\", 文件可能被截断), ").arg(QString::fromUtf8(BackupTrailer)) + untouched;

    for (const mysql::ScriptStatement &s : mysql::splitScript(script)) {
        const StatementNames names = namesOf(s.text);
        const QString &first = names.firstWord;
        auto refuse = [&](const QString &what) {
            return QStringLiteral("备份文件第%1行%2, 恢复只能改动当前数据库 %3; ").arg(s.line).arg(what, database) + untouched;
        };
        if (first == QLatin1String("USE") || first == QLatin1String("CONNECT"))
            return refuse(QStringLiteral("切换了数据库"));
        if (first == QLatin1String("CREATE") || first == QLatin1String("DROP") || first == QLatin1String("ALTER")) {
            static const QRegularExpression wholeDatabase(QStringLiteral("^\\s*(CREATE|DROP|ALTER)\\s+(DATABASE|SCHEMA)\\b"),
                                                          QRegularExpression::CaseInsensitiveOption);
            if (wholeDatabase.match(s.text).hasMatch())
                return refuse(QStringLiteral("建立, 删除或修改整个数据库"));
        }
        for (const QString &q : names.databaseQualifiers)
            if (q.compare(database, Qt::CaseInsensitive) != 0)
                return refuse(QStringLiteral("用到了数据库 %1").arg(q));
        for (const QString &q : names.qualifiers)
            if (q.compare(database, Qt::CaseInsensitive) != 0 && databases.contains(q, Qt::CaseInsensitive))
                return refuse(QStringLiteral("用到了数据库 %1").arg(q));
    }
    return {};
}

void runDumpScript(Connection &c, const QString &script, const Progress &progress)
{
    const QList<mysql::ScriptStatement> statements = mysql::splitScript(script);
    int lastPercent = -1;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const mysql::ScriptStatement &s = statements.at(i);
        try {
            c.run(s.text);
        } catch (const mysql::SqlError &e) {
            // The statement first, then what the database said about it.
            throw Error(QStringLiteral("第%1行: ").arg(s.line) + s.text.left(2000) + QStringLiteral("\r\n") + e.text());
        }
        if (progress) {
            const int percent = int(((i + 1) * 100) / statements.size());
            if (percent != lastPercent)
                progress(percent);
            lastPercent = percent;
        }
    }
}

void emptyDatabase(Connection &c)
{
    c.run(QStringLiteral("SET @folioman_fk=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0"));
    const auto list = c.query(QStringLiteral("SHOW FULL TABLES"));
    for (const auto &row : list.rows) {
        const bool view = row.value(1).toString() == QLatin1String("VIEW");
        c.run((view ? QStringLiteral("DROP VIEW IF EXISTS ") : QStringLiteral("DROP TABLE IF EXISTS "))
              + QString::fromUtf8(backquoted(row.value(0).toString())));
    }
    const auto routines = c.query(QStringLiteral("SELECT ROUTINE_NAME, ROUTINE_TYPE FROM information_schema.ROUTINES "
                                                 "WHERE ROUTINE_SCHEMA = DATABASE()"));
    for (const auto &row : routines.rows)
        c.run(QStringLiteral("DROP ") + row.value(1).toString() + QStringLiteral(" IF EXISTS ")
              + QString::fromUtf8(backquoted(row.value(0).toString())));
    c.run(QStringLiteral("SET FOREIGN_KEY_CHECKS=@folioman_fk"));
}

DumpStats backupDatabase(Connection &console, const ConsoleSession &session, const QString &file,
                         const Progress &progress)
{
    if (!session.loggedOn())
        throw Error(QStringLiteral("管理员未登录"));
    const QString db = currentDatabase(console);
    DumpStats stats;
    {
        const auto gate = MaintenanceGate::instance().enterExclusive(MaintenanceGate::Work::Backup);
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("无法创建文件 ") + file + QStringLiteral(": ") + out.errorString());
        Connection snapshot(db, mysql::ServerAddress::fromSettings());
        stats = writeDump(snapshot, out, progress, readersOf(db));
        if (!out.commit())
            throw Error(QStringLiteral("无法保存文件 ") + file + QStringLiteral(": ") + out.errorString());
    }
    writeConsoleLog(console, session, QStringLiteral("备份数据库到:") + file);
    return stats;
}

QString defaultSafetyFile()
{
    return win::statePath(QStringLiteral("backup/before-restore-")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".sql"));
}

void restoreDatabase(Connection &console, const ConsoleSession &session, const QString &file,
                     const QString &safetyFile, const Progress &progress)
{
    if (!session.loggedOn())
        throw Error(QStringLiteral("管理员未登录"));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取文件 ") + file + QStringLiteral(": ") + in.errorString());
    const QByteArray bytes = in.readAll();
    in.close();
    if (bytes.contains('\0') || !win::isValidUtf8(bytes))
        throw Error(QStringLiteral("文件不是SQL备份脚本(UTF-8文本): ") + file);
    const QString script = QString::fromUtf8(bytes);
    const QString db = currentDatabase(console);
    QStringList databases;
    for (const auto &row : console.query(QStringLiteral("SHOW DATABASES")).rows)
        databases.append(row.value(0).toString());
    const QString problem = restoreScriptProblem(script, db, databases);
    if (!problem.isEmpty())
        throw Error(problem + QStringLiteral(" (") + file + QLatin1Char(')'));

    {
        const auto gate = MaintenanceGate::instance().enterExclusive(MaintenanceGate::Work::Restore);
        Connection target(db, mysql::ServerAddress::fromSettings());
        QDir().mkpath(QFileInfo(safetyFile).absolutePath());
        {
            QSaveFile safety(safetyFile);
            if (!safety.open(QIODevice::WriteOnly))
                throw Error(QStringLiteral("无法创建恢复前的备份 ") + safetyFile + QStringLiteral(": ") + safety.errorString());
            writeDump(target, safety, {}, readersOf(db));
            if (!safety.commit())
                throw Error(QStringLiteral("无法保存恢复前的备份 ") + safetyFile + QStringLiteral(": ") + safety.errorString());
        }
        try {
            runDumpScript(target, script, progress);
        } catch (const Error &failure) {
            try {
                Connection back(db, mysql::ServerAddress::fromSettings());
                emptyDatabase(back);
                QFile saved(safetyFile);
                if (!saved.open(QIODevice::ReadOnly))
                    throw Error(saved.errorString());
                runDumpScript(back, QString::fromUtf8(saved.readAll()));
            } catch (const Error &putBack) {
                throw Error(failure.text() + QStringLiteral("\r\n恢复前的数据也未能恢复(") + putBack.text()
                            + QStringLiteral("),恢复前的备份在 ") + safetyFile);
            }
            throw Error(failure.text() + QStringLiteral("\r\n数据库已还原为恢复前的状态。"));
        }
    }
    writeConsoleLog(console, session, QStringLiteral("恢复数据库从:") + file);
}

} // namespace folioman::admin
