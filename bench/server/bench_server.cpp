// bench_server [repeats]: figures of the data module on this machine. Runs in a fresh state
// folder: first the statements through vaultkeeper (activated on demand) over the RPC, then,
// once the server has ended, the same statements on the bare client API of the embedded server
// in this process, on the same data.
#include "Connection.h"
#include "DM.h"
#include "Database.h"
#include "EmbeddedServer.h"
#include "Error.h"
#include "PacketCodec.h"
#include "Password.h"
#include "RpcConnection.h"
#include "SingleInstance.h"
#include "TimeZone.h"
#include "VaultServer.h"

#include <QCborArray>
#include <QCoreApplication>
#include <QLockFile>
#include <QTemporaryDir>
#include <QThread>

#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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
const char *OneRowSql = "SELECT row_id,name,amount,created,flag,note FROM bench100k WHERE row_id=4242";
const char *AllRowsSql = "SELECT row_id,name,amount,created,flag,note FROM bench100k";
const int Rows = 100000;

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

void inProcess(int repeats)
{
    std::printf("== bare client API in process (the private server's socket)\n");
    db::startDatabase(); // the data that the server created and left
    mysql_thread_init();
    MYSQL *db = mysql_init(nullptr);
    mysql_options(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray socket = mysql::EmbeddedServer::socketPath().toLocal8Bit();
    if (!mysql_real_connect(db, nullptr, "root", nullptr, "folioman", 0, socket.constData(), 0))
        throw Error(QString::fromUtf8(mysql_error(db)));
    mysql::EmbeddedServer::connectionOpened();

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
    std::printf("one-row SELECT                   median %8.3f ms\n",
                medianMs(repeats, [&] { bareQuery(db, OneRowSql); }));
    long long bytes = 0;
    std::printf("%d-row SELECT                median %8.1f ms\n", Rows,
                medianMs(5, [&] { bytes = bareQuery(db, AllRowsSql); }));
    std::printf("  (%lld bytes of values)\n", bytes);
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
                    medianMs(5, [&] { p = c->query(AllRowsSql); }));
        QByteArray bytes;
        std::printf("  packet to bytes                median %8.1f ms\n", medianMs(5, [&] { bytes = data::packetToBytes(p); }));
        std::printf("  bytes to packet                median %8.1f ms\n", medianMs(5, [&] { data::packetFromBytes(bytes); }));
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
    keep.call("ExecutSQL", {"folioman", "CREATE TABLE bench100k (row_id INT AUTO_INCREMENT PRIMARY KEY, "
                                        "name VARCHAR(40), amount DOUBLE, created DATETIME, flag TINYINT(1), note VARCHAR(100))"});
    keep.call("ExecutSQL", {"folioman", QString("SET SESSION max_recursive_iterations=1000000; "
                                                "INSERT INTO bench100k(name,amount,created,flag,note) WITH RECURSIVE s(n) AS "
                                                "(SELECT 1 UNION ALL SELECT n+1 FROM s WHERE n<%1) SELECT concat('档案',n), n*1.5, "
                                                "'2026-12-27 10:00:00' + INTERVAL n SECOND, n%2, concat('note of row ',n) FROM s")
                                            .arg(Rows)});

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
    std::printf("one-row QuerySQL                 median %8.3f ms\n", medianMs(repeats, [&] {
                    data::packetFromBytes(keep.callRaw("QuerySQL", {"folioman", OneRowSql}));
                }));
    qsizetype n = 0;
    std::printf("%d-row QuerySQL              median %8.1f ms\n", Rows, medianMs(5, [&] {
                    n = data::packetFromBytes(keep.callRaw("QuerySQL", {"folioman", AllRowsSql})).rows.size();
                }));
    std::printf("  (%lld rows decoded on the client)\n", (long long)n);
    keep.close();
    // Let the server end before its state folder goes.
    QLockFile lock(win::SingleInstance(QString::fromLatin1(server::InstanceMutex)).lockFileName());
    for (int i = 0; i < 300 && !lock.tryLock(0); ++i)
        QThread::msleep(100);
}

} // namespace

int main(int argc, char *argv[])
{
    folioman::win::pinLocalTimeZone(); // as the programs do
    QTemporaryDir home;
    qputenv("FOLIOMAN_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(5, atoi(argv[1])) : 1000;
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
    } catch (const Error &e) {
        std::fprintf(stderr, "bench_server: %s\n", e.text().toUtf8().constData());
        return 1;
    }
    return 0;
}
