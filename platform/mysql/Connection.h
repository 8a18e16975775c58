#pragma once
// One connection to the database, used by one thread only (it registers that thread with the
// client library). Queries answer data packets; execute runs a batch in one transaction.
#include "DataPacket.h"

#include <QByteArrayList>
#include <QString>

#include <functional>
#include <memory>

struct st_mysql;
struct st_mysql_res;

namespace folioman::mysql {

// Where connections go: the own server of this program (the default) or a MariaDB server named in the
// settings ([Database] Host, Port, User, Password, Socket). Only openConnection() reads it.
struct ServerAddress
{
    QString host;   // empty: the own server of this program
    int port = 3306;
    QString user;
    QString password;
    QString socket;

    static ServerAddress fromSettings();
    bool isEmbedded() const { return host.isEmpty() && socket.isEmpty(); }
};

struct ExecResult
{
    qint64 affected = 0;    // rows changed, summed over the statements
    qint64 matched = 0;     // rows found by the statements' conditions, changed or not
    quint64 lastInsertId = 0;
};

// One column of a raw result: how its values must be written back as SQL literals.
struct RawColumn
{
    enum Kind { Number, Text, Binary, Bit };
    QByteArray name;
    Kind kind = Text;
};
using RawColumnsSink = std::function<void(const QList<RawColumn> &columns)>;
// values[i] is null for SQL NULL; lengths[i] is its byte count.
using RawRowSink = std::function<void(const char *const *values, const unsigned long *lengths)>;

// Where queryPieces sends the parts of a big answer. The first part is closed at firstPart
// bytes of rows, each further one at twice its predecessor's size up to largestPart: the
// first is small so that the receiver can begin early, the later ones large so that they
// cost few frames. An answer whose rows stay below firstPart sends none.
struct AnswerParts
{
    std::function<void(QByteArrayList packet)> send;
    std::function<void()> discard;
    qsizetype firstPart = qsizetype(64) << 10;
    qsizetype largestPart = qsizetype(1) << 20;
};

class Connection
{
public:
    // database may be empty (no default database). Throws SqlError.
    explicit Connection(const QString &database, const ServerAddress &address = ServerAddress());
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The result of the one statement sql (the last result set when it yields several).
    data::DataPacket query(const QString &sql);
    // The same result as packetToBytes(query(sql)) gives, written from the rows as they are
    // read: no packet and no QVariant per value are built, so a big answer costs its bytes.
    // The pieces, sent one after another, are those bytes; none is bigger than about 1 MiB
    // unless the head of a packet of very many fields needs it.
    // With parts, the rows of a big answer leave while later ones are still read: whenever the
    // rows written since the last part reach the part's size, they go to parts->send as a
    // packet of their own (the same head) and the answer goes on from there; what is left is
    // the pieces answered. The parts and then the answer, rows put together in order, are the
    // packet of the plain call. A later result set of the batch first sends parts->discard()
    // when parts of an earlier one went. A failure after parts went throws as the plain call
    // does (the parts are void then); an exception of the sink stops the rows, the rest of the
    // answer is read and dropped so the connection serves the next call, and it propagates.
    QByteArrayList queryPieces(const QString &sql, const AnswerParts *parts = nullptr);
    QByteArray queryBytes(const QString &sql); // the pieces joined


    // Runs one or several statements in one transaction, draining every result; answers the
    // sum of the rows affected. Any failure rolls the whole batch back and throws SqlError.
    // (Statements that commit implicitly, such as CREATE TABLE, cannot be taken back.)
    qint64 execute(const QString &sql);
    ExecResult executeCounted(const QString &sql);
    // Whether a statement of the last execute ended its transaction before the batch was over
    // (an implicit commit, as CREATE TABLE does): the statements after it ran on their own, so
    // running the batch again would repeat what already stayed.
    bool lastBatchLeftTransaction() const { return m_batchLeftTransaction; }

    // One statement outside any transaction of ours (scripts, DDL). Results are drained.
    ExecResult run(const QString &sql);

    // Streams the rows of the one statement sql as the server sends them (text protocol,
    // nothing converted or kept), for writers that copy values verbatim such as a backup.
    void streamRows(const QString &sql, const RawColumnsSink &columns, const RawRowSink &row);

    // The auto-increment value of the last row inserted through this connection.
    quint64 lastInsertId() const;

    // Explicit transactions, nestable: the outermost begin starts a transaction, inner ones
    // set savepoints, so an execute inside a transaction still takes back only its own batch.
    void begin();
    void commit();
    void rollback() noexcept;
    bool inTransaction() const { return m_depth > 0; }

    // A string literal for sql: single-quoted, escaped by the server for utf8mb4.
    QString quote(const QString &value) const;
    // A checked, back-quoted identifier; throws Error for names outside [A-Za-z_][A-Za-z0-9_]*.
    static QString identifier(const QString &name);
    static bool isValidIdentifier(const QString &name);

    bool isEmbedded() const { return m_embedded; }

private:
    [[noreturn]] void fail(const QString &sql = QString()) const;
    void send(const QByteArray &sql);
    ExecResult drain(bool keepLast, data::DataPacket *packet, QByteArrayList *pieces = nullptr,
                     const AnswerParts *parts = nullptr);
    // Reads and drops the rest of res and of every result after it, so that the connection is
    // in step again after its reader stopped early.
    void skipRest(st_mysql_res *res) noexcept;

    st_mysql *m_db = nullptr;
    bool m_embedded = true;
    quint64 m_lastInsertId = 0; // kept past the COMMIT of execute, which clears the server's
    int m_depth = 0;
    bool m_batchLeftTransaction = false;
};

// Rolls back unless committed: a scope for a unit of work on one connection.
class Transaction
{
public:
    explicit Transaction(Connection &c) : m_c(c) { m_c.begin(); }
    ~Transaction()
    {
        if (!m_done)
            m_c.rollback();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit()
    {
        m_done = true;
        m_c.commit();
    }

private:
    Connection &m_c;
    bool m_done = false;
};

// The connection factory: the one place that knows which server the suite talks to.
std::unique_ptr<Connection> openConnection(const QString &database = QStringLiteral("folioman"));

} // namespace folioman::mysql
