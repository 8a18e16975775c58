#include "RecordWriter.h"

#include "Connection.h"
#include "Error.h"
#include "Settings.h"
#include "SqlError.h"

#include <QDateTime>
#include <QLocale>
#include <QMutex>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <optional>

namespace folioman::mysql {

using data::ChangeKind;
using data::Delta;
using data::FieldType;
using data::ResolvedChange;

namespace {

// Server error numbers after which the transaction is gone or must not go on.
constexpr unsigned LockWaitTimeout = 1205;
constexpr unsigned Deadlock = 1213;
constexpr unsigned ErrorDuringCommit = 1180;
constexpr unsigned ErrorDuringRollback = 1181;
constexpr unsigned ConnectionKilled = 1927;
constexpr unsigned ServerGone = 2006;
constexpr unsigned ServerLost = 2013;

QMutex g_tapLock;
// Built on first use, so that no static initialiser can run before it or reset it.
RecordWriter::StatementTap &installedTap()
{
    static RecordWriter::StatementTap tap;
    return tap;
}

void showToTap(const QString &sql)
{
    QMutexLocker lock(&g_tapLock);
    if (const RecordWriter::StatementTap &tap = installedTap())
        tap(sql);
}

// Leading and trailing blanks and control characters go, the way an editor's text is trimmed.
QString trimmedText(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

[[noreturn]] void refuse(const QString &field, const QString &why)
{
    throw Error(field.isEmpty() ? why : QStringLiteral("字段 %1: %2").arg(field, why));
}

QString numberText(const QVariant &v, const QString &field)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        refuse(field, QStringLiteral("不是数值"));
    if (!std::isfinite(d))
        refuse(field, QStringLiteral("数值无效 (NaN 或无穷大), 不能写入数据库"));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString integerText(const QVariant &v, const QString &field)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // A double that is not whole must not be cut to an integer without a word.
    if (!ok || (v.typeId() == QMetaType::Double && double(n) != v.toDouble()))
        refuse(field, QStringLiteral("不是整数"));
    return QString::number(n);
}

// Whether the connection is still inside the transaction it was in before a failure.
bool transactionOpen(Connection &c)
{
    try {
        return c.query(QStringLiteral("SELECT @@in_transaction")).rows.value(0).value(0).toInt() != 0;
    } catch (const Error &) {
        return false;
    }
}

// The all-or-nothing walk of a delta with one writer: a refused change fails like any other,
// and a failure that ended the transaction ends the walk.
class DeltaApplier : public data::TDeltaResolver
{
public:
    DeltaApplier(Connection &c, RecordWriter &w) : m_c(c), m_w(w) { allOrNothing = true; }
    std::optional<SqlError> abortError;

protected:
    void beginUpdate() override { m_c.begin(); }
    void commitUpdate() override { m_c.commit(); }
    void rollbackUpdate() override { m_c.rollback(); }
    bool updateAborted() const override { return abortError.has_value(); }

    void applyChange(const Delta &delta, const ResolvedChange &change) override
    {
        try {
            if (m_w.write(delta, change).outcome == RecordWriter::Outcome::Refused)
                throw Error(ChangedByOthersText());
        } catch (const SqlError &e) {
            if (endsTransaction(e) || !transactionOpen(m_c))
                abortError = e;
            throw;
        }
    }

private:
    Connection &m_c;
    RecordWriter &m_w;
};

} // namespace

QString ChangedByOthersText()
{
    return QStringLiteral("记录已被其他用户修改或删除");
}

QString sqlLiteral(const Connection &c, FieldType type, const QVariant &v, const QString &field)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        return integerText(v, field);
    case FieldType::Float:
    case FieldType::Bcd:
        return numberText(v, field);
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Blob:
        if (v.typeId() != QMetaType::QByteArray)
            refuse(field, QStringLiteral("不是二进制数据"));
        return QStringLiteral("X'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
    case FieldType::Date: {
        const QDate d = v.toDate();
        if (!d.isValid())
            refuse(field, QStringLiteral("不是有效日期"));
        return c.quote(d.toString(QStringLiteral("yyyy-MM-dd")));
    }
    case FieldType::Time: {
        const QTime t = v.toTime();
        if (!t.isValid())
            refuse(field, QStringLiteral("不是有效时间"));
        return c.quote(t.toString(QStringLiteral("HH:mm:ss")));
    }
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            refuse(field, QStringLiteral("不是有效日期时间"));
        // A date-time at midnight is written as its date, which the server reads back the same.
        if (dt.time() == QTime(0, 0))
            return c.quote(dt.date().toString(QStringLiteral("yyyy-MM-dd")));
        return c.quote(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    case FieldType::String:
    case FieldType::Memo:
        break;
    }
    return c.quote(v.toString());
}

bool endsTransaction(const SqlError &e)
{
    switch (e.number()) {
    case LockWaitTimeout:
    case Deadlock:
    case ErrorDuringCommit:
    case ErrorDuringRollback:
    case ConnectionKilled:
    case ServerGone:
    case ServerLost:
        return true;
    default:
        return false;
    }
}

int deadlockRetries()
{
    return std::clamp(win::ReadSettingInt(QStringLiteral("Database"), QStringLiteral("DeadlockRetries"), 3), 0, 20);
}

void pauseBeforeRetry(int attempt)
{
    const int base = 5 << std::min(attempt, 6);
    QThread::msleep(ulong(base + QRandomGenerator::global()->bounded(base)));
}

bool isDeadlock(const SqlError &e)
{
    return e.number() == Deadlock;
}

void RecordWriter::setStatementTap(StatementTap tap)
{
    QMutexLocker lock(&g_tapLock);
    installedTap() = std::move(tap);
}

RecordWriter::RecordWriter(Connection &c, const QString &table) : RecordWriter(c, table, Options()) {}

RecordWriter::RecordWriter(Connection &c, const QString &table, Options options)
    : m_c(c), m_table(Connection::identifier(table)), m_options(std::move(options))
{
    const data::DataPacket layout = m_c.query(QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE 1<>1"));
    for (const auto &f : layout.fields)
        m_columns.insert(f.name.toLower());
}

QString RecordWriter::valueOf(const Delta &delta, int field, const QVariant &value) const
{
    const data::FieldDef &f = delta.fields.at(field);
    if (m_options.trimTexts && (f.type == FieldType::String || f.type == FieldType::Memo) && value.isValid()
        && !value.isNull())
        return sqlLiteral(m_c, f.type, trimmedText(value.toString()), f.name);
    return sqlLiteral(m_c, f.type, value, f.name);
}

QString RecordWriter::statement(const Delta &delta, const ResolvedChange &rc) const
{
    auto name = [&](int field) { return Connection::identifier(delta.fields.at(field).name); };
    QList<int> columns;
    for (int i : rc.assignedFields)
        if (isColumn(delta.fields.at(i).name))
            columns.append(i);

    QStringList where;
    for (qsizetype k = 0; k < rc.keyFields.size(); ++k) {
        const int f = rc.keyFields.at(k);
        where << name(f) + QLatin1Char('=') + sqlLiteral(m_c, delta.fields.at(f).type, rc.keyValues.at(k), delta.fields.at(f).name);
    }

    switch (rc.kind) {
    case ChangeKind::Insert: {
        QStringList names, values;
        for (int i : columns) {
            names << name(i);
            values << valueOf(delta, i, rc.change->newValues.value(i));
        }
        return QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + names.join(QLatin1Char(','))
               + QStringLiteral(") VALUES (") + values.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    case ChangeKind::Modify: {
        QStringList sets;
        for (int i : columns) {
            sets << name(i) + QLatin1Char('=') + valueOf(delta, i, rc.change->newValues.value(i));
            // The record is written only as the client saw it: each changed column must still
            // hold its loaded value, else another client's change would be overwritten unseen.
            const data::FieldDef &f = delta.fields.at(i);
            const QString old = sqlLiteral(m_c, f.type, rc.change->oldValues.value(i), f.name);
            const bool isNull = old == QLatin1String("NULL");
            if (f.type == FieldType::Float && !isNull)
                // A FLOAT column holds single precision; the client saw its printed value.
                where << QStringLiteral("(%1<=>%2 OR ABS(%1-(%2))<=ABS(%2)*1e-6)").arg(name(i), old);
            else if ((f.type == FieldType::Date || f.type == FieldType::DateTime) && isNull)
                // Zero dates of old rows reach the client as Null.
                where << QStringLiteral("(%1 IS NULL OR YEAR(%1)=0 OR MONTH(%1)=0 OR DAYOFMONTH(%1)=0)").arg(name(i));
            else
                where << name(i) + QStringLiteral("<=>") + old;
        }
        if (sets.isEmpty())
            return QString();
        return QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + sets.join(QLatin1Char(','))
               + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    case ChangeKind::Delete:
        return QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    return QString();
}

RecordWriter::Result RecordWriter::write(const Delta &delta, const ResolvedChange &change)
{
    Result result;
    const QString sql = statement(delta, change);
    if (sql.isEmpty())
        return result;
    showToTap(sql);
    const ExecResult r = m_c.run(sql);
    switch (change.kind) {
    case ChangeKind::Insert:
        result.outcome = Outcome::Written;
        result.insertId = r.lastInsertId;
        break;
    case ChangeKind::Modify:
        result.outcome = r.matched > 0 || r.affected > 0 ? Outcome::Written : Outcome::Refused;
        break;
    case ChangeKind::Delete:
        result.outcome = r.affected > 0 ? Outcome::Written : Outcome::Refused;
        break;
    }
    return result;
}

bool RecordWriter::writeInsertsBatched(const Delta &delta)
{
    // Below this many changes one statement per change costs little.
    constexpr qsizetype BatchFrom = 64;
    constexpr int RowsPerStatement = 1000;
    if (delta.changes.size() < BatchFrom)
        return false;
    for (const auto &c : delta.changes)
        if (c.kind != ChangeKind::Insert)
            return false;
    auto columnsOf = [&](const data::DeltaChange &c) {
        QList<int> columns;
        for (int i = 0; i < delta.fields.size(); ++i)
            if (c.isAssigned(i) && isColumn(delta.fields.at(i).name))
                columns.append(i);
        return columns;
    };
    Transaction t(m_c);
    try {
        qsizetype n = 0;
        while (n < delta.changes.size()) {
            const QList<int> columns = columnsOf(delta.changes.at(n));
            if (columns.isEmpty())
                return false; // an insert of defaults only: the walk writes it
            QStringList names;
            for (int i : columns)
                names << Connection::identifier(delta.fields.at(i).name);
            QString sql = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + names.join(QLatin1Char(','))
                          + QStringLiteral(") VALUES ");
            int rows = 0;
            for (; n < delta.changes.size() && rows < RowsPerStatement && columnsOf(delta.changes.at(n)) == columns; ++n, ++rows) {
                QStringList values;
                for (int i : columns)
                    values << valueOf(delta, i, delta.changes.at(n).newValues.value(i));
                if (rows > 0)
                    sql += QLatin1Char(',');
                sql += QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
            }
            showToTap(sql);
            m_c.run(sql);
        }
    } catch (const folioman::Error &) {
        return false; // the transaction's scope takes the batches back
    }
    t.commit();
    return true;
}

int RecordWriter::applyDelta(const Delta &delta, QStringList *errors)
{
    if (writeInsertsBatched(delta)) {
        if (errors)
            errors->clear();
        return 0;
    }
    // Inside the caller's transaction a deadlock took the caller's own work too: only the
    // caller can start again.
    const bool ownTransaction = !m_c.inTransaction();
    return retryDeadlocks(
        [&] {
            DeltaApplier applier(m_c, *this);
            const int failed = applier.resolve(delta, m_options.keyFields);
            if (applier.abortError)
                throw *applier.abortError;
            if (errors)
                *errors = applier.errors();
            return failed;
        },
        [&] { return ownTransaction; });
}

} // namespace folioman::mysql
