// Prints: the first start on an empty state folder (server bootstrap plus the folioman
// install), a second connection's start, and a query of 100,000 rows into a data packet
// against the bare client-library fetch of the same rows.
// Run: FOLIOMAN_HOME=$(mktemp -d) build/bin/bench_mysql
#include "Connection.h"
#include "Database.h"
#include "EmbeddedServer.h"
#include "Error.h"

#include <mysql.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace folioman;

namespace {

constexpr int Rows = 100000;
constexpr int Rounds = 5;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The bare C API: store the result and walk every row and its lengths, converting nothing.
qint64 bareFetch(const char *sql)
{
    MYSQL *m = mysql_init(nullptr);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray socket = mysql::EmbeddedServer::socketPath().toLocal8Bit();
    if (!mysql_real_connect(m, nullptr, "root", nullptr, "folioman", 0, socket.constData(), 0))
        throw Error(QString::fromUtf8(mysql_error(m)));
    QElapsedTimer t;
    t.start();
    if (mysql_query(m, sql))
        throw Error(QString::fromUtf8(mysql_error(m)));
    MYSQL_RES *res = mysql_use_result(m);
    qint64 bytes = 0;
    const unsigned n = mysql_num_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long *len = mysql_fetch_lengths(res);
        for (unsigned i = 0; i < n; ++i)
            bytes += row[i] ? qint64(len[i]) : 0;
    }
    mysql_free_result(res);
    const qint64 ns = t.nsecsElapsed();
    mysql_close(m);
    return bytes > 0 ? ns : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        QElapsedTimer t;
        t.start();
        const bool installed = db::startDatabase();
        std::printf("first start (%s): %.1f ms\n", installed ? "empty folder, installed" : "existing folder",
                    t.nsecsElapsed() / 1e6);

        auto c = mysql::openConnection();
        c->run(QStringLiteral("DROP TABLE IF EXISTS bench_rows"));
        c->run(QStringLiteral("CREATE TABLE bench_rows (row_id INT AUTO_INCREMENT PRIMARY KEY, ArchiveNo VARCHAR(100), "
                              "MainTitle VARCHAR(500), PageNum INT, CreateDate DATE, regDate DATETIME, Amount DECIMAL(10,2))"));
        c->run(QStringLiteral("INSERT INTO bench_rows (ArchiveNo, MainTitle, PageNum, CreateDate, regDate, Amount) "
                              "SELECT CONCAT('WS-2024-', seq), CONCAT('关于档案管理工作的通知 第', seq, '号'), seq % 300, "
                              "'2024-01-01' + INTERVAL (seq % 365) DAY, NOW(), seq / 7 FROM seq_1_to_%1")
                   .arg(Rows));
        const char *sql = "SELECT * FROM bench_rows";

        std::vector<double> packetMs, bareMs;
        for (int r = 0; r < Rounds; ++r) {
            t.restart();
            const data::DataPacket p = c->query(QString::fromLatin1(sql));
            packetMs.push_back(t.nsecsElapsed() / 1e6);
            if (p.rows.size() != Rows)
                throw Error(QStringLiteral("wrong row count"));
            bareMs.push_back(bareFetch(sql) / 1e6);
        }
        std::printf("query %d rows x 7 columns into a packet: median %.1f ms (of %d)\n", Rows, median(packetMs), Rounds);
        std::printf("bare C API fetch of the same rows:       median %.1f ms (of %d)\n", median(bareMs), Rounds);
        std::printf("packet / bare: %.2f\n", median(packetMs) / median(bareMs));
        // Date-times are built in local time, which asks the system's time-zone rules per value.
        std::vector<double> noDateTimeMs;
        for (int r = 0; r < Rounds; ++r) {
            t.restart();
            c->query(QStringLiteral("SELECT row_id, ArchiveNo, MainTitle, PageNum, CreateDate, Amount FROM bench_rows"));
            noDateTimeMs.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("the same without the DATETIME column:    median %.1f ms (of %d)\n", median(noDateTimeMs), Rounds);
        c->run(QStringLiteral("DROP TABLE bench_rows"));
        c.reset();
        t.restart();
        db::stopDatabase();
        std::printf("stop: %.1f ms\n", t.nsecsElapsed() / 1e6);
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
