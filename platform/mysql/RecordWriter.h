#pragma once
// The one place where changes of a client dataset become SQL. Everything that writes a delta or
// a row into a table (the data module's UpdateDelta, UpdateRow and provider updates, the
// console's grids) goes through RecordWriter, so that a value is written the same way whoever
// sends it:
//
//   Null                 NULL
//   integer, largeint    the number
//   float, bcd           the shortest text that reads back as the same double; NaN and the
//                        infinities have no SQL form and are refused
//   boolean              1 / 0
//   string, memo         a string literal escaped by the server (trimmed of blanks and control
//                        characters at both ends only when the writer is told to)
//   date                 'yyyy-MM-dd'
//   time                 'HH:mm:ss'
//   datetime             'yyyy-MM-dd HH:mm:ss', or 'yyyy-MM-dd' at midnight
//   blob                 X'<hex>'
//
// Fields of the delta that are not columns of the table (looked up or calculated on the client,
// or expressions of the query) are not written. A modify is written only where each
// changed column still holds the value the client loaded (compared with <=>, so Null counts as
// a value; a zero date counts as the Null the client read); a modify or delete that finds no
// such record is refused with ChangedByOthersText.
#include "Delta.h"
#include "Provider.h"
#include "SqlError.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace folioman::mysql {

class Connection;

// The refusal of a modify or delete whose record someone else changed or deleted meanwhile.
QString ChangedByOthersText();

// A value of a field of the given type as SQL text. Throws folioman::Error (naming `field`) for
// a value that has no SQL form: NaN, an infinity, a value of the wrong kind.
QString sqlLiteral(const Connection &c, data::FieldType type, const QVariant &value,
                   const QString &field = QString());

// Whether a failure ended the transaction it happened in (a deadlock, a lock wait time-out, a
// lost connection), or left it open with only the failing statement undone.
bool endsTransaction(const SqlError &e);

// How often a batch that the server broke off for a deadlock is run again before the deadlock
// is reported: setting [Database] DeadlockRetries (default 3).
int deadlockRetries();
// A short, growing, slightly random pause before the next attempt, so that two clients that
// deadlocked do not meet again at once.
void pauseBeforeRetry(int attempt);
bool isDeadlock(const SqlError &e);

// Runs work and, when the server broke it off for a deadlock and retryable() agrees (the work
// left nothing behind), runs it again, at most deadlockRetries() times; then the deadlock is
// thrown like any other failure.
template <typename Work, typename Retryable>
auto retryDeadlocks(Work &&work, Retryable &&retryable)
{
    for (int attempt = 0;; ++attempt) {
        try {
            return work();
        } catch (const SqlError &e) {
            if (!isDeadlock(e) || attempt >= deadlockRetries() || !retryable())
                throw;
        }
        pauseBeforeRetry(attempt);
    }
}

class RecordWriter
{
public:
    struct Options
    {
        QString keyFields = QStringLiteral("row_id"); // as TDeltaResolver::resolve takes them
        bool trimTexts = false; // UpdateRow: texts as typed into an editor
    };

    // Reads the table's columns (table is checked as an identifier). Throws SqlError for a
    // table that does not exist.
    RecordWriter(Connection &c, const QString &table);
    RecordWriter(Connection &c, const QString &table, Options options);

    const QString &table() const { return m_table; }
    const Options &options() const { return m_options; }
    bool isColumn(const QString &field) const { return m_columns.contains(field.toLower()); }

    // The statement of one change; empty for a modify that changes no column.
    QString statement(const data::Delta &delta, const data::ResolvedChange &change) const;

    enum class Outcome { Written, NothingToWrite, Refused };
    struct Result
    {
        Outcome outcome = Outcome::NothingToWrite;
        quint64 insertId = 0; // the new auto-increment id of an insert
    };
    // Runs the statement of one change on the writer's connection. A database failure throws
    // SqlError; a record found changed or gone is Refused, not thrown.
    Result write(const data::Delta &delta, const data::ResolvedChange &change);

    // Applies every change of the delta in one transaction, all or nothing, and answers the
    // number of changes that failed (then none stays; errors tell why, one line per change).
    // When the database ends the transaction part-way, the walk stops there and nothing of the
    // delta stays: a deadlock is retried from the start deadlockRetries() times, and the last
    // failure (or any other such failure at once) is thrown as SqlError. Inside a transaction
    // of the caller's a deadlock is thrown at once, since the caller's work went with it.
    int applyDelta(const data::Delta &delta, QStringList *errors = nullptr);

    // Every statement a writer runs is shown to the tap first (process-wide; for tests that
    // compare what different callers write). An empty function removes it.
    using StatementTap = std::function<void(const QString &sql)>;
    static void setStatementTap(StatementTap tap);

private:
    QString valueOf(const data::Delta &delta, int field, const QVariant &value) const;
    // A long delta of inserts only (an import) as multi-row INSERTs in one transaction; false
    // (and nothing written) when any of them fails, so that the change-by-change walk can tell
    // which changes fail and why.
    bool writeInsertsBatched(const data::Delta &delta);

    Connection &m_c;
    QString m_table; // back-quoted
    Options m_options;
    QSet<QString> m_columns; // lower-case
};

} // namespace folioman::mysql
