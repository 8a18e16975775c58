#pragma once
// Backup and restore of the whole database as an SQL script.
//
// The script holds, in this order: session settings, every table (DROP, CREATE, its rows as
// extended INSERTs, then its triggers), the views (those that use other views after them),
// the stored procedures and functions, and the settings put back. Text is UTF-8 (utf8mb4),
// binary values are written in hexadecimal, numbers bare, everything else as an escaped
// string literal, so that a restore gives every value back byte for byte.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace folioman::mysql { class Connection; }

namespace folioman::admin {

struct ConsoleSession;

// Called with 0..100 whenever the percentage done changes.
using Progress = std::function<void(int percent)>;

struct DumpStats
{
    int tables = 0;
    int views = 0;
    int routines = 0;
    int triggers = 0;
    qint64 rows = 0;
    qint64 bytes = 0;
    qint64 ranges = 0; // key ranges read on the helper connections
};

// Opens one more connection to the server and database being dumped; called on the thread
// that then uses the connection.
using ConnectionFactory = std::function<std::unique_ptr<mysql::Connection>()>;

// Large tables are read on helper connections side by side, in ranges of their primary key,
// each on the dump's own snapshot, and written in key order: the script is the same byte for
// byte as one read on a single connection gives. Without open, or when a helper cannot be
// opened, every table is read on the dump's connection alone.
struct DumpReaders
{
    ConnectionFactory open;
    int count = 3;
    // The keys of one range; 0 sizes ranges to about 4 MiB of the table's data.
    qint64 keysPerRange = 0;
};

// Writes the current database of c into out. c must be a connection of its own: the dump
// runs in one transaction with a consistent snapshot (taken under a short global read lock,
// which is released only once the snapshot exists, the helpers' snapshots included) and
// changes the session's settings.
DumpStats writeDump(mysql::Connection &c, QIODevice &out, const Progress &progress = {}, const DumpReaders &readers = {});

// Runs a backup script on c statement by statement. A failing statement throws Error whose
// text is that statement followed by the database's message.
void runDumpScript(mysql::Connection &c, const QString &script, const Progress &progress = {});

// Why script may not be restored into database (databases: every database of the server), or
// "" when it may: it must be a whole backup of this program (its header line first and its
// trailer line last, so that a file cut short is refused), and no statement may leave the
// database (USE, a statement on a whole database, a name qualified with another database).
QString restoreScriptProblem(const QString &script, const QString &database, const QStringList &databases);

// The console's backup: holds the maintenance gate (client calls are refused meanwhile),
// dumps the database of console on a connection of its own into file (written under a
// temporary name and renamed into place only when complete), and then writes the log row
// "备份数据库到:" + file on console. A failure leaves no file and no row.
DumpStats backupDatabase(mysql::Connection &console, const ConsoleSession &session, const QString &file,
                         const Progress &progress = {});

// The console's restore: reads file (it must be UTF-8 text and pass restoreScriptProblem,
// checked before anything is touched), holds the maintenance gate,
// first writes a safety backup of the current database into safetyFile, then runs the
// script. When a statement fails, the database is emptied and the safety backup is run, so
// that it is as it was, and Error names the failing statement and the database's message.
// On success the log row "恢复数据库从:" + file is written on console.
void restoreDatabase(mysql::Connection &console, const ConsoleSession &session, const QString &file,
                     const QString &safetyFile, const Progress &progress = {});

// Where restoreDatabase keeps its safety backup by default: <state>/backup/, named after
// the time.
QString defaultSafetyFile();

// Drops every table, view, procedure and function of the current database of c.
void emptyDatabase(mysql::Connection &c);

} // namespace folioman::admin
