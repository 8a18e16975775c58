// Prints: the console's backup of a database with 200,000 records against mariadb-dump on the
// same server and data, round by round (medians and pairwise ratios); then its load into an
// empty database and a full restore (safety backup included), and mariadb-dump and the mariadb
// client on a standalone MariaDB server (/usr/sbin/mariadbd on a private socket, same InnoDB
// settings) holding the same data.
// Run: FOLIOMAN_HOME=$(mktemp -d) build/bin/bench_server_admin [--backup-only]
#include "ConsoleLog.h"
#include "Connection.h"
#include "Database.h"
#include "DatabaseDump.h"
#include "Error.h"
#include "EmbeddedServer.h"
#include "Paths.h"

#include "BenchFigures.h"
#include "StandaloneServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace folioman;

namespace {

constexpr int Volumes = 20000;
constexpr int Documents = 180000;
constexpr int Rounds = 5;

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read ") + path);
    return QString::fromUtf8(f.readAll());
}

// Runs a tool; stdin/stdout may be files. Answers the wall time in ms.
double runTool(const QString &program, const QStringList &args, const QString &in = {}, const QString &out = {})
{
    QProcess p;
    if (!in.isEmpty())
        p.setStandardInputFile(in);
    if (!out.isEmpty())
        p.setStandardOutputFile(out);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForStarted() || !p.waitForFinished(-1) || p.exitCode() != 0)
        throw Error(program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError()));
    return t.nsecsElapsed() / 1e6;
}

// The client programs' options for a server on socket.
QStringList clientArgs(const QString &socket, const QString &db = {})
{
    QStringList a{QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket, QStringLiteral("--user=root"),
                  QStringLiteral("--default-character-set=utf8mb4")};
    if (!db.isEmpty())
        a << db;
    return a;
}

// mariadb-dump as the bare side: one consistent snapshot, routines, triggers and blobs in
// hexadecimal, as the console's backup holds them. Answers the wall time in ms.
double runMariadbDump(const QString &socket, const QString &file)
{
    return runTool(QStringLiteral("mariadb-dump"),
                   clientArgs(socket) << QStringLiteral("--single-transaction") << QStringLiteral("--routines")
                                      << QStringLiteral("--triggers") << QStringLiteral("--hex-blob")
                                      << QStringLiteral("--result-file=") + file << QStringLiteral("folioman"));
}

// User plus system CPU time in ms of this process (who = RUSAGE_SELF) or of its children
// already waited for (RUSAGE_CHILDREN).
double cpuMs(int who)
{
    rusage u{};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The dump alone, without the console's gate, log row and synced rename.
void dumpInto(const QString &file, const admin::DumpReaders &readers)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("cannot write ") + file);
    mysql::Connection snapshot(QStringLiteral("folioman"));
    admin::writeDump(snapshot, out, {}, readers);
}

void printFigure(const char *what, const std::vector<double> &ms)
{
    std::printf("%-58s median %7.0f ms (min %.0f, max %.0f, of %zu)\n", what, bench::median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), ms.size());
}

// The pairwise ratios a[i] / b[i]: the pairs ran one after the other, so the machine's drift
// cancels within a pair.
void printRatio(const char *what, const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> r;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        r.push_back(a[i] / b[i]);
    std::printf("%-58s median %7.2f  (min %.2f, max %.2f)\n", what, bench::median(r), *std::min_element(r.begin(), r.end()),
                *std::max_element(r.begin(), r.end()));
}

QString categoryTable(mysql::Connection &c, const char *suffix)
{
    return c.query(QStringLiteral("SELECT tablename FROM dbtableinfo WHERE tablename LIKE 'da%%%1' LIMIT 1")
                       .arg(QString::fromLatin1(suffix)))
        .rows.value(0)
        .value(0)
        .toString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // --backup-only: the backups side by side with mariadb-dump, without the loads and restores.
    const bool backupOnly = app.arguments().contains(QStringLiteral("--backup-only"));
    try {
        db::startDatabase();
        auto c = mysql::openConnection();
        const QString aj = categoryTable(*c, "aj");
        const QString jn = categoryTable(*c, "jn");
        QElapsedTimer t;
        t.start();
        c->run(QStringLiteral("INSERT INTO %1 (ArchiveNo, MainTitle, DocNo, FondsNo, FilingYear, Retention, Security, "
                              "PageNum, Note, EntityStatus) SELECT CONCAT('WS-2024-', seq), CONCAT('关于档案管理工作的案卷 第', "
                              "seq, '卷'), CONCAT('文号〔2024〕', seq), 'Z001', '2024', '永久', '内部', seq % 300, "
                              "'备注: ''引号'' 与 \\\\ 反斜杠', 0 FROM seq_1_to_%2")
                   .arg(aj)
                   .arg(Volumes));
        c->run(QStringLiteral("INSERT INTO %1 (pid, ArchiveNo, MainTitle, DocNo, SbtWord, FondsNo, FilingYear, Retention, "
                              "PageNum, EntityStatus) SELECT 1 + seq % %3, CONCAT('WS-2024-', seq % %3, '-', seq), "
                              "CONCAT('关于进一步加强机关档案工作的通知 第', seq, '件'), CONCAT('发〔2024〕', seq), '档案;管理', "
                              "'Z001', '2024', '长期', seq % 40, 0 FROM seq_1_to_%2")
                   .arg(jn)
                   .arg(Documents)
                   .arg(Volumes));
        std::printf("filled %d volumes and %d documents (200,000 records) in %.0f ms\n", Volumes, Documents,
                    t.nsecsElapsed() / 1e6);

        const admin::ConsoleSession session{QStringLiteral("admin"), QStringLiteral("系统管理员")};
        const QString dir = win::statePath(QStringLiteral("bench"));
        QDir().mkpath(dir);
        const QString ours = dir + QStringLiteral("/folioman.sql");
        const QString plain = dir + QStringLiteral("/plain.sql");
        const QString theirs = dir + QStringLiteral("/mariadb-dump.sql");

        // Round by round, on the program's own server: the console's whole backup (maintenance
        // gate, a connection of its own, the file synced and renamed into place, the log row),
        // the dump alone into a plain file (with its helpers, then without), and mariadb-dump
        // on the same server and data.
        std::vector<double> backupMs, dumpMs, aloneMs, toolMs, dumpCpuMs, toolCpuMs;
        admin::DumpStats stats;
        for (int r = 0; r < Rounds; ++r) {
            t.restart();
            stats = admin::backupDatabase(*c, session, ours);
            backupMs.push_back(t.nsecsElapsed() / 1e6);

            admin::DumpReaders helpers;
            helpers.open = [] { return std::make_unique<mysql::Connection>(QStringLiteral("folioman")); };
            double cpu = cpuMs(RUSAGE_SELF);
            t.restart();
            dumpInto(plain, helpers);
            dumpMs.push_back(t.nsecsElapsed() / 1e6);
            dumpCpuMs.push_back(cpuMs(RUSAGE_SELF) - cpu);

            t.restart();
            dumpInto(plain, admin::DumpReaders());
            aloneMs.push_back(t.nsecsElapsed() / 1e6);

            cpu = cpuMs(RUSAGE_CHILDREN);
            toolMs.push_back(runMariadbDump(mysql::EmbeddedServer::socketPath(), theirs));
            toolCpuMs.push_back(cpuMs(RUSAGE_CHILDREN) - cpu);
        }
        std::printf("%lld rows (%lld key ranges read side by side), console backup %.1f MB, mariadb-dump %.1f MB\n",
                    stats.rows, stats.ranges, stats.bytes / 1e6, QFileInfo(theirs).size() / 1e6);
        printFigure("console backup (gate, synced file, log row)", backupMs);
        printFigure("the dump alone, into a plain file", dumpMs);
        printFigure("the same on one connection (no helpers)", aloneMs);
        printFigure("mariadb-dump --single-transaction, same server", toolMs);
        printFigure("  CPU time of the dump alone (this process)", dumpCpuMs);
        printFigure("  CPU time of mariadb-dump", toolCpuMs);
        printRatio("ratio console backup / mariadb-dump", backupMs, toolMs);
        printRatio("ratio dump alone / mariadb-dump", dumpMs, toolMs);
        printRatio("ratio dump on one connection / mariadb-dump", aloneMs, toolMs);
        QFile::remove(plain);
        QFile::remove(theirs);
        if (backupOnly) {
            QFile::remove(ours);
            c.reset();
            db::stopDatabase();
            return 0;
        }

        std::vector<double> loadMs;
        for (int r = 0; r < Rounds; ++r) {
            c->run(QStringLiteral("DROP DATABASE IF EXISTS loadtest"));
            c->run(QStringLiteral("CREATE DATABASE loadtest DEFAULT CHARACTER SET utf8mb4"));
            mysql::Connection target(QStringLiteral("loadtest"));
            t.restart();
            admin::runDumpScript(target, readText(ours));
            loadMs.push_back(t.nsecsElapsed() / 1e6);
        }
        c->run(QStringLiteral("DROP DATABASE loadtest"));
        printFigure("console load into an empty database", loadMs);

        t.restart();
        admin::restoreDatabase(*c, session, ours, dir + QStringLiteral("/safety.sql"));
        std::printf("console restore (with safety backup and replace): %.0f ms\n", t.nsecsElapsed() / 1e6);
        QFile::remove(dir + QStringLiteral("/safety.sql"));

        if (!QFileInfo::exists(QStringLiteral("/usr/sbin/mariadbd"))) {
            std::printf("no /usr/sbin/mariadbd: the comparison with a standalone server is skipped\n");
        } else {
            bench::StandaloneServer server;
            runTool(QStringLiteral("mariadb"), clientArgs(server.socket()) << QStringLiteral("-e")
                                                   << QStringLiteral("CREATE DATABASE folioman DEFAULT CHARACTER SET utf8mb4"));
            const double setupMs = runTool(QStringLiteral("mariadb"), clientArgs(server.socket(), QStringLiteral("folioman")), ours);
            std::printf("mariadb < console backup (standalone server): %.0f ms\n", setupMs);

            std::vector<double> standaloneMs, toolLoadMs;
            for (int r = 0; r < Rounds; ++r)
                standaloneMs.push_back(runMariadbDump(server.socket(), theirs));
            for (int r = 0; r < Rounds; ++r) {
                runTool(QStringLiteral("mariadb"),
                        clientArgs(server.socket())
                            << QStringLiteral("-e")
                            << QStringLiteral("DROP DATABASE IF EXISTS loadtest; CREATE DATABASE loadtest DEFAULT CHARACTER SET utf8mb4"));
                toolLoadMs.push_back(runTool(QStringLiteral("mariadb"), clientArgs(server.socket(), QStringLiteral("loadtest")), theirs));
            }
            printFigure("mariadb-dump --single-transaction, standalone server", standaloneMs);
            printFigure("mariadb < dump into an empty database (standalone)", toolLoadMs);
            QFile::remove(theirs);
        }
        QFile::remove(ours);
        c.reset();
        db::stopDatabase();
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
