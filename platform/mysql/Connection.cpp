#include "Connection.h"

#include "EmbeddedServer.h"
#include "Paths.h"
#include "Settings.h"
#include "SqlError.h"

#include <mysql.h>

#include <QDateTime>
#include <QRegularExpression>

#include <charconv>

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

void readPacket(MYSQL *db, MYSQL_RES *res, DataPacket &packet)
{
    MY_CHARSET_INFO cs;
    mysql_get_character_set_info(db, &cs);
    const unsigned mbmax = cs.mbmaxlen ? cs.mbmaxlen : 1;

    const unsigned n = mysql_num_fields(res);
    const MYSQL_FIELD *fields = mysql_fetch_fields(res);
    packet.fields.clear();
    packet.rows.clear();
    packet.fields.reserve(n);
    QList<bool> isBit(n);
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
        isBit[i] = f.type == MYSQL_TYPE_BIT;
        packet.fields.append(def);
    }
    packet.rows.reserve(qsizetype(mysql_num_rows(res)));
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
ExecResult Connection::drain(bool keepLast, DataPacket *packet)
{
    ExecResult total;
    for (;;) {
        if (MYSQL_RES *res = mysql_use_result(m_db)) {
            if (keepLast && packet)
                readPacket(m_db, res, *packet);
            else
                while (mysql_fetch_row(res)) {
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
        while (mysql_fetch_row(res)) {
        }
        mysql_free_result(res);
        while (mysql_next_result(m_db) == 0) {
        }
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
