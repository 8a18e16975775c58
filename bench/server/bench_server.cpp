// bench_server [repeats]: figures of the data module on this machine. Runs in a fresh state
// folder: first the statements through vaultkeeper (activated on demand) over the RPC, then,
// once the server has ended, the same statements on the bare client API of the embedded server
// in this process, on the same data; last the same statements on a standalone mariadbd of the
// system (fresh data folder, private socket, the same InnoDB settings) from the bare client API.
// bench_server [repeats] [rows], bench_server one-row [calls], bench_server encode [repeats] [rows],
// or bench_server whole [runs] [rows] (whole processes: the client against the database's own client)
#include "Connection.h"
#include "DM.h"
#include "Database.h"
#include "EmbeddedServer.h"
#include "Error.h"
#include "FlatRows.h"
#include "PacketCodec.h"
#include "Password.h"
#include "RpcConnection.h"
#include "SingleInstance.h"
#include "ProcStatus.h"
#include "StandaloneServer.h"
#include "TimeZone.h"
#include "VaultServer.h"

#include <QCborArray>
#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <mysql.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

using namespace folioman::kit;
using namespace folioman::server;

using namespace folioman;
using Clock = std::chrono::steady_clock;

namespace {

const char *LogonSql = "SELECT row_id,user_name,user_pw,user_oper,user_able,user_able2,user_able3 "
                       "FROM folioman.dboper WHERE user_name='admin'";
// Ten columns: integers, texts, doubles, date-times and a flag.
const char *OneRowSql = "SELECT * FROM bench100k WHERE row_id=4242";
const char *AllRowsSql = "SELECT * FROM bench100k";
const char *CreateSql = "CREATE TABLE bench100k (row_id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40), amount DOUBLE, "
                        "created DATETIME, flag TINYINT(1), note VARCHAR(100), pages INT, ratio DOUBLE, "
                        "changed DATETIME, title VARCHAR(200))";
int Rows = 100000;

QString insertSql()
{
    return QString("SET SESSION max_recursive_iterations=%1; "
                   "INSERT INTO bench100k(name,amount,created,flag,note,pages,ratio,changed,title) WITH RECURSIVE s(n) AS "
                   "(SELECT 1 UNION ALL SELECT n+1 FROM s WHERE n<%1) SELECT concat('档案',n), n*1.5, "
                   "'2026-12-27 10:00:00' + INTERVAL n SECOND, n%2, concat('note of row ',n), n%300, n/7, "
                   "'2025-01-01 08:00:00' + INTERVAL n MINUTE, concat('关于档案管理工作的通知 第', n, '号') FROM s")
        .arg(Rows);
}

// The figures the ratios at the end are taken of (milliseconds).
struct Figures
{
    double rpcOneRow = 0, rpcAllRows = 0, rpcAllRowsInParts = 0;
    double bareOneRow = 0, bareAllRows = 0;
    double standaloneOneRow = 0, standaloneAllRows = 0;
} figures;

int bigRepeats()
{
    return Rows > 200000 ? 3 : 5;
}

double medianMs(int repeats, const std::function<void()> &f)
{
    std::vector<double> t;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The vaultkeeper this bench activated: the program of this build on this bench's state folder.
qint64 serverPid()
{
    const QString exe = QFileInfo(QCoreApplication::applicationDirPath() + "/vaultkeeper").canonicalFilePath();
    const QByteArray home = "FOLIOMAN_HOME=" + qgetenv("FOLIOMAN_HOME");
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || QFileInfo("/proc/" + entry + "/exe").canonicalFilePath() != exe)
            continue;
        QFile env("/proc/" + entry + "/environ");
        if (env.open(QIODevice::ReadOnly) && env.readAll().split('\0').contains(home))
            return pid;
    }
    return -1;
}

// A line of /proc/<pid>/status in MiB ("VmRSS", "VmHWM").
double statusMiB(qint64 pid, const char *key)
{
    return folioman::bench::statusMiB(key, pid);
}

// The processor time a process has used (user and system), from the kernel's accounting.
double cpuMs(qint64 pid)
{
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> after = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return (after.value(11).toDouble() + after.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// What the client does with a big answer (TcDM::QueryData): asks for it in parts and decodes
// each part into the dataset's flat rows as it comes, while the server reads on. Answers the
// number of parts.
qsizetype loadInParts(com::RpcConnection &c, const char *sql, data::FlatRows &rows)
{
    QList<data::FieldDef> fields;
    qsizetype parts = 0;
    bool begun = false;
    const auto take = [&](const QByteArray &packet) {
        data::packetBytesToFlat(packet, fields, rows, begun ? data::FlatLoad::Append : data::FlatLoad::Replace);
        begun = true;
    };
    const auto onPart = [&](QByteArray part) {
        take(part);
        ++parts;
    };
    take(c.callParts("QuerySQL", {"folioman", sql}, onPart, [&] { begun = false; }));
    rows.fit(); // as TClientDataSet::setData does with the rows it takes
    return parts;
}

// The bare client API: send, fetch every row, touch every value.
long long bareQuery(MYSQL *db, const char *sql)
{
    if (mysql_real_query(db, sql, (unsigned long)strlen(sql)))
        throw Error(QString::fromUtf8(mysql_error(db)));
    MYSQL_RES *res = mysql_use_result(db);
    long long bytes = 0;
    const unsigned n = mysql_num_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long *len = mysql_fetch_lengths(res);
        for (unsigned i = 0; i < n; ++i)
            bytes += row[i] ? (long long)len[i] : 0;
    }
    mysql_free_result(res);
    return bytes;
}

// The bare client API on the private server's socket, in this process.
MYSQL *connectBare()
{
    MYSQL *db = mysql_init(nullptr);
    mysql_options(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray socket = mysql::EmbeddedServer::socketPath().toLocal8Bit();
    if (!mysql_real_connect(db, nullptr, "root", nullptr, "folioman", 0, socket.constData(), 0))
        throw Error(QString::fromUtf8(mysql_error(db)));
    mysql::EmbeddedServer::connectionOpened();
    return db;
}

void inProcess(int repeats)
{
    std::printf("== bare client API in process (the private server's socket)\n");
    db::startDatabase(); // the data that the server created and left
    mysql_thread_init();
    MYSQL *db = connectBare();

    const double logonSelect = medianMs(repeats, [&] { bareQuery(db, LogonSql); });
    std::string stored;
    {
        mysql_real_query(db, LogonSql, (unsigned long)strlen(LogonSql));
        MYSQL_RES *res = mysql_store_result(db);
        stored = mysql_fetch_row(res)[2];
        mysql_free_result(res);
    }
    const double hash = medianMs(std::max(5, repeats / 100), [&] {
        kit::checkPassword("908172", QString::fromStdString(stored));
    });
    std::printf("logon SELECT of dboper          median %8.3f ms\n", logonSelect);
    std::printf("  + password check               median %8.3f ms\n", hash);
    figures.bareOneRow = medianMs(repeats, [&] { bareQuery(db, OneRowSql); });
    std::printf("one-row SELECT                   median %8.3f ms\n", figures.bareOneRow);
    long long bytes = 0;
    figures.bareAllRows = medianMs(bigRepeats(), [&] { bytes = bareQuery(db, AllRowsSql); });
    std::printf("%d-row SELECT                median %8.1f ms\n", Rows, figures.bareAllRows);
    std::printf("  (%lld bytes of values)\n", bytes);
    {
        // What the client library itself holds for the whole answer when it keeps it
        // (mysql_store_result): the measure the server's peak over a big answer is held to.
        malloc_trim(0);
        const auto heap = [] {
            const struct mallinfo2 m = mallinfo2();
            return double(m.uordblks + m.hblkhd);
        };
        const double before = heap();
        mysql_real_query(db, AllRowsSql, (unsigned long)strlen(AllRowsSql));
        MYSQL_RES *res = mysql_store_result(db);
        std::printf("  the client library's stored result: %.0f MiB\n", (heap() - before) / 1048576.0);
        mysql_free_result(res);
    }
    std::printf("SELECT 1                         median %8.3f ms\n",
                medianMs(repeats, [&] { bareQuery(db, "SELECT 1"); }));
    std::printf("one-row SELECT, again            median %8.3f ms\n",
                medianMs(repeats, [&] { bareQuery(db, OneRowSql); }));
    mysql_close(db);
    mysql::EmbeddedServer::connectionClosed();
    mysql_thread_end();
    {
        // Where the whole path's time goes: the rows as a packet, and the packet as CBOR.
        auto c = mysql::openConnection();
        data::DataPacket p;
        std::printf("one-row query() of the data layer median %6.3f ms\n",
                    medianMs(repeats, [&] { c->query(OneRowSql); }));
        std::printf("%d rows into a packet         median %8.1f ms\n", Rows,
                    medianMs(bigRepeats(), [&] { p = c->query(AllRowsSql); }));
        QByteArray bytes;
        std::printf("  packet to bytes                median %8.1f ms\n",
                    medianMs(bigRepeats(), [&] { bytes = data::packetToBytes(p); }));
        p = {};
        std::printf("%d rows straight to bytes     median %8.1f ms  (%lld bytes)\n", Rows,
                    medianMs(bigRepeats(), [&] { bytes = c->queryBytes(AllRowsSql); }), (long long)bytes.size());
        std::printf("  bytes to packet                median %8.1f ms\n",
                    medianMs(bigRepeats(), [&] { data::packetFromBytes(bytes); }));
    }
    db::stopDatabase();
}

void throughServer(int repeats)
{
    std::printf("== through vaultkeeper (activation, RPC, data module, packets)\n");
    server::registerDataModule(QCoreApplication::applicationDirPath() + "/vaultkeeper");
    const QString progId = QString::fromLatin1(server::DmProgId);
    com::RpcConnection keep(progId); // holds the server while the figures are taken
    keep.setActivationTimeout(60000);
    auto start = Clock::now();
    keep.open();
    std::printf("activation (server start, database on disk)  %8.1f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    QCborArray out;
    keep.call("Login", {"bench", "admin", "908172"}, &out);
    keep.call("ExecutSQL", {"folioman", CreateSql});
    keep.call("ExecutSQL", {"folioman", insertSql()});

    std::printf("new connection + Login           median %8.3f ms\n", medianMs(std::max(5, repeats / 100), [&] {
                    com::RpcConnection c(progId);
                    c.open();
                    QCborArray o;
                    c.call("Login", {"bench", "admin", "908172"}, &o);
                }));
    std::printf("Login on an open connection      median %8.3f ms\n", medianMs(std::max(5, repeats / 100), [&] {
                    QCborArray o;
                    keep.call("Login", {"bench", "admin", "908172"}, &o);
                }));
    figures.rpcOneRow = medianMs(repeats, [&] {
        data::packetFromBytes(keep.callRaw("QuerySQL", {"folioman", OneRowSql}));
    });
    std::printf("one-row QuerySQL                 median %8.3f ms\n", figures.rpcOneRow);
    qsizetype n = 0;
    const double cpuBefore = cpuMs(serverPid());
    figures.rpcAllRows = medianMs(bigRepeats(), [&] {
        n = data::packetFromBytes(keep.callRaw("QuerySQL", {"folioman", AllRowsSql})).rows.size();
    });
    std::printf("%d-row QuerySQL, one reply to a packet  median %8.1f ms, server CPU %.1f ms a call\n", Rows, figures.rpcAllRows,
                (cpuMs(serverPid()) - cpuBefore) / bigRepeats());
    std::printf("  (%lld rows decoded on the client)\n", (long long)n);
    {
        // The client's own path.
        qsizetype parts = 0;
        const double cpuAtStart = cpuMs(serverPid());
        const double inParts = figures.rpcAllRowsInParts = medianMs(bigRepeats(), [&] {
            data::FlatRows rows;
            parts += loadInParts(keep, AllRowsSql, rows);
            n = rows.size();
        });
        std::printf("%d-row QuerySQL in parts, into flat rows  median %8.1f ms, server CPU %.1f ms a call (%lld parts a call)\n",
                    Rows, inParts, (cpuMs(serverPid()) - cpuAtStart) / bigRepeats(),
                    (long long)(parts / bigRepeats()));
        std::printf("  (%lld rows decoded on the client)\n", (long long)n);
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        data::FlatRows rows;
        loadInParts(keep, AllRowsSql, rows);
        std::printf("client heap holding the answer in flat rows: %.0f MiB (%lld rows)\n",
                    (mallinfo2().uordblks - before) / 1048576.0, (long long)rows.size());
    }
    {
        // Memory: the server's peak over a big answer and what it keeps afterwards; the
        // client's heap holding the decoded answer.
        const qint64 pid = serverPid();
        const double idle = statusMiB(pid, "VmRSS");
        const size_t before = mallinfo2().uordblks;
        data::DataPacket held = data::packetFromBytes(keep.callRaw("QuerySQL", {"folioman", AllRowsSql}));
        const size_t holding = mallinfo2().uordblks - before;
        QCborArray o;
        keep.call("getsysDate", {}, &o); // the reply has gone out by the time the next call answers
        std::printf("server (pid %lld): idle %.0f MiB, peak %.0f MiB, after the answer %.0f MiB\n", (long long)pid, idle,
                    statusMiB(pid, "VmHWM"), statusMiB(pid, "VmRSS"));
        std::printf("client heap holding the decoded answer: %.0f MiB (%lld rows)\n", holding / 1048576.0,
                    (long long)held.rows.size());
    }
    keep.close();
    // Let the server end before its state folder goes.
    QLockFile lock(win::SingleInstance(QString::fromLatin1(server::InstanceMutex)).lockFileName());
    for (int i = 0; i < 300 && !lock.tryLock(0); ++i)
        QThread::msleep(100);
}

// The same statements on the same data, served by a standalone mariadbd to the bare client API.
void standalone(int repeats)
{
    std::printf("== standalone mariadbd + bare client API (private socket)\n");
    mysql_thread_init();
    {
        bench::StandaloneServer server;
        MYSQL *db = server.connect();
        const auto run = [&db](const QByteArray &sql) {
            if (mysql_real_query(db, sql.constData(), (unsigned long)sql.size()))
                throw Error(QString::fromUtf8(mysql_error(db)));
            do {
                if (MYSQL_RES *res = mysql_store_result(db))
                    mysql_free_result(res);
            } while (mysql_next_result(db) == 0);
        };
        mysql_set_server_option(db, MYSQL_OPTION_MULTI_STATEMENTS_ON);
        run("CREATE DATABASE folioman CHARACTER SET utf8mb4");
        run("USE folioman");
        run(CreateSql);
        run(insertSql().toUtf8());
        figures.standaloneOneRow = medianMs(repeats, [&] { bareQuery(db, OneRowSql); });
        std::printf("one-row SELECT                   median %8.3f ms\n", figures.standaloneOneRow);
        long long bytes = 0;
        figures.standaloneAllRows = medianMs(bigRepeats(), [&] { bytes = bareQuery(db, AllRowsSql); });
        std::printf("%d-row SELECT                median %8.1f ms  (%lld bytes of values)\n", Rows,
                    figures.standaloneAllRows, bytes);
        mysql_close(db);
    }
    mysql_thread_end();
}

} // namespace

// bench_server one-row <calls>: nothing but the one-row QuerySQL through vaultkeeper, a quiet
// run to profile (perf record on both processes) and to time against the empty round trip.
int oneRowOnly(int calls)
{
    server::registerDataModule(QCoreApplication::applicationDirPath() + "/vaultkeeper");
    {
        com::RpcConnection keep(QString::fromLatin1(server::DmProgId));
        keep.setActivationTimeout(60000);
        keep.open();
        QCborArray out;
        keep.call("Login", {"bench", "admin", "908172"}, &out);
        Rows = 10000;
        keep.call("ExecutSQL", {"folioman", CreateSql});
        keep.call("ExecutSQL", {"folioman", insertSql()});
        const qint64 pid = serverPid();
        const auto serverCpuMs = [pid] { return cpuMs(pid); };
        double cpu = serverCpuMs();
        const double empty = medianMs(calls, [&] { keep.call("SetThreadID", {7}); });
        const double emptyCpu = (serverCpuMs() - cpu) * 1000.0 / calls;
        cpu = serverCpuMs();
        const double oneRow = medianMs(calls, [&] {
            data::packetFromBytes(keep.callRaw("QuerySQL", {"folioman", OneRowSql}));
        });
        const double oneRowCpu = (serverCpuMs() - cpu) * 1000.0 / calls;
        std::printf("empty call (SetThreadID)         median %8.3f ms, server CPU %5.1f us a call\n", empty, emptyCpu);
        std::printf("one-row QuerySQL                 median %8.3f ms, server CPU %5.1f us a call\n", oneRow, oneRowCpu);
    }
    QLockFile lock(win::SingleInstance(QString::fromLatin1(server::InstanceMutex)).lockFileName());
    for (int i = 0; i < 300 && !lock.tryLock(0); ++i)
        QThread::msleep(100);
    return 0;
}

// bench_server encode [repeats] [rows]: vaultkeeper's own share of a big answer, in this
// process alone: the rows read and written as the reply's bytes, beside the bare client API
// reading the same rows, both on the private server. Quiet enough to profile (perf record, or
// callgrind with --toggle-collect='*Connection::queryPieces*', which counts the encoding alone).
int encodeOnly(int repeats)
{
    db::startDatabase();
    {
        auto c = mysql::openConnection();
        c->execute(CreateSql);
        c->execute(insertSql());
        QByteArray bytes;
        // The reading thread's own processor time, apart from the database server's and the
        // machine's load: the part of the answer that is vaultkeeper's work.
        const auto threadCpuMs = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
        };
        double cpu = threadCpuMs();
        const double straight = medianMs(repeats, [&] { bytes = c->queryBytes(AllRowsSql); });
        const double straightCpu = (threadCpuMs() - cpu) / repeats;
        // The same answer in parts, as to a client that asks for them (the parts dropped).
        qsizetype parts = 0;
        const mysql::AnswerParts sink{[&parts](QByteArrayList) { ++parts; }, [] {}};
        const double inParts = medianMs(repeats, [&] { c->queryPieces(AllRowsSql, &sink); });
        mysql_thread_init();
        MYSQL *db = connectBare();
        cpu = threadCpuMs();
        const double bare = medianMs(repeats, [&] { bareQuery(db, AllRowsSql); });
        const double bareCpu = (threadCpuMs() - cpu) / repeats;
        mysql_close(db);
        mysql::EmbeddedServer::connectionClosed();
        std::printf("%d rows straight to bytes     median %8.1f ms  (%lld bytes), CPU %.1f ms a call\n", Rows,
                    straight, (long long)bytes.size(), straightCpu);
        std::printf("%d rows in parts              median %8.1f ms  (%lld parts a call)\n", Rows, inParts,
                    (long long)(parts / repeats));
        std::printf("%d-row SELECT, bare           median %8.1f ms  (ratio %.2f), CPU %.1f ms a call\n", Rows, bare,
                    straight / bare, bareCpu);
    }
    db::stopDatabase();
    return 0;
}

// bench_server query-once: what a client process does for one big answer, from its start to its
// end: connect to the running vaultkeeper, log on, take the answer in parts into flat rows.
int queryOnce()
{
    com::RpcConnection c(QString::fromLatin1(server::DmProgId));
    c.open();
    QCborArray out;
    c.call("Login", {"bench", "admin", "908172"}, &out);
    data::FlatRows rows;
    loadInParts(c, AllRowsSql, rows);
    return rows.size() == Rows ? 0 : 2;
}

// bench_server whole [runs]: the whole client process (query-once) beside the database's own
// command-line client writing the same rows to /dev/null, each started anew, in turns, against
// the same running server.
int wholeProcesses(int runs)
{
    server::registerDataModule(QCoreApplication::applicationDirPath() + "/vaultkeeper");
    {
        com::RpcConnection keep(QString::fromLatin1(server::DmProgId)); // holds the server
        keep.setActivationTimeout(60000);
        keep.open();
        QCborArray out;
        keep.call("Login", {"bench", "admin", "908172"}, &out);
        keep.call("ExecutSQL", {"folioman", CreateSql});
        keep.call("ExecutSQL", {"folioman", insertSql()});
        const QString socket = QString::fromUtf8(qgetenv("FOLIOMAN_HOME")) + QStringLiteral("/run/db/mariadbd.sock");
        const auto timed = [](const QString &program, const QStringList &args) {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            const auto start = Clock::now();
            p.start(program, args);
            if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                throw Error(QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAllStandardError())));
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        };
        std::vector<double> ours, bare, ratios;
        for (int i = 0; i < runs + 1; ++i) { // the first pair warms the caches and is not counted
            const double a = timed(QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("query-once"), QString::number(Rows)});
            const double b = timed(QStringLiteral("mariadb"),
                                   {QStringLiteral("--socket=") + socket, QStringLiteral("-uroot"), QStringLiteral("folioman"),
                                    QStringLiteral("-e"), QString::fromLatin1(AllRowsSql)});
            if (i == 0)
                continue;
            ours.push_back(a);
            bare.push_back(b);
            ratios.push_back(a / b);
        }
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("%d rows, whole process: client (log on + QuerySQL in parts) median %.0f ms, "
                    "mariadb -e ... > /dev/null median %.0f ms, ratio pair by pair median %.2f (%d pairs)\n",
                    Rows, median(ours), median(bare), median(ratios), runs);
    }
    QLockFile lock(win::SingleInstance(QString::fromLatin1(server::InstanceMutex)).lockFileName());
    for (int i = 0; i < 300 && !lock.tryLock(0); ++i)
        QThread::msleep(100);
    return 0;
}

int main(int argc, char *argv[])
{
    folioman::win::pinLocalTimeZone(); // as the programs do
    if (argc > 1 && std::strcmp(argv[1], "query-once") == 0) {
        // A client of the running server of the state folder it was given.
        QCoreApplication app(argc, argv);
        if (argc > 2)
            Rows = atoi(argv[2]);
        try {
            return queryOnce();
        } catch (const Error &e) {
            std::fprintf(stderr, "bench_server: %s\n", e.text().toUtf8().constData());
            return 1;
        }
    }
    QTemporaryDir home;
    qputenv("FOLIOMAN_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "whole") == 0) {
        if (argc > 3)
            Rows = std::max(1000, atoi(argv[3]));
        try {
            return wholeProcesses(argc > 2 ? std::max(3, atoi(argv[2])) : 7);
        } catch (const Error &e) {
            std::fprintf(stderr, "bench_server: %s\n", e.text().toUtf8().constData());
            return 1;
        }
    }
    if (argc > 1 && std::strcmp(argv[1], "one-row") == 0) {
        try {
            return oneRowOnly(argc > 2 ? std::max(5, atoi(argv[2])) : 5000);
        } catch (const Error &e) {
            std::fprintf(stderr, "bench_server: %s\n", e.text().toUtf8().constData());
            return 1;
        }
    }
    if (argc > 1 && std::strcmp(argv[1], "encode") == 0) {
        if (argc > 3)
            Rows = std::max(1000, atoi(argv[3]));
        // On a thread of its own, as the server's objects run.
        int status = 1;
        std::thread t([&] {
            try {
                status = encodeOnly(argc > 2 ? std::max(1, atoi(argv[2])) : 5);
            } catch (const Error &e) {
                std::fprintf(stderr, "bench_server: %s\n", e.text().toUtf8().constData());
            }
        });
        t.join();
        return status;
    }
    const int repeats = argc > 1 ? std::max(5, atoi(argv[1])) : 1000;
    if (argc > 2)
        Rows = std::max(10000, atoi(argv[2]));
    try {
        throughServer(repeats); // creates the database and the table, then ends
        // On a thread of its own, as the server's objects run.
        std::exception_ptr failure;
        std::thread bare([&] {
            try {
                inProcess(repeats);
            } catch (...) {
                failure = std::current_exception();
            }
        });
        bare.join();
        if (failure)
            std::rethrow_exception(failure);
        std::thread other([&] {
            try {
                standalone(repeats);
            } catch (...) {
                failure = std::current_exception();
            }
        });
        other.join();
        if (failure)
            std::rethrow_exception(failure);
        std::printf("== ratios (QuerySQL through vaultkeeper, decoded on the client)\n");
        std::printf("%d rows, one reply to a packet: %.2f x standalone + C client, %.2f x C API in process\n", Rows,
                    figures.rpcAllRows / figures.standaloneAllRows, figures.rpcAllRows / figures.bareAllRows);
        std::printf("%d rows in parts into flat rows (the client's path): %.2f x standalone + C client, %.2f x C API in process\n", Rows,
                    figures.rpcAllRowsInParts / figures.standaloneAllRows, figures.rpcAllRowsInParts / figures.bareAllRows);
        std::printf("one row by key: %.2f x standalone + C client, %.2f x C API in process\n",
                    figures.rpcOneRow / figures.standaloneOneRow, figures.rpcOneRow / figures.bareOneRow);
    } catch (const Error &e) {
        std::fprintf(stderr, "bench_server: %s\n", e.text().toUtf8().constData());
        return 1;
    }
    return 0;
}
