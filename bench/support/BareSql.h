#pragma once
// The benchmarks' bare side: statements run on the MariaDB client API without any of the
// program's layers, reading every value as a client would.
#include "Error.h"

#include <QByteArray>
#include <QString>

#include <mysql.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

namespace folioman::bench {

inline volatile long long g_bareSink = 0;

// Runs the bare side on a thread of its own, as a client beside the program would, and passes
// on what it threw.
template <typename Work>
void runBareOnItsThread(Work work)
{
    std::exception_ptr failure;
    std::thread bare([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    bare.join();
    if (failure)
        std::rethrow_exception(failure);
}

// Runs a SELECT and reads every row and value; answers the number of rows.
inline long long bareQuery(MYSQL *db, const QByteArray &sql)
{
    if (mysql_real_query(db, sql.constData(), (unsigned long)sql.size()))
        throw Error(QString::fromUtf8(mysql_error(db)));
    MYSQL_RES *res = mysql_use_result(db);
    long long rows = 0, bytes = 0;
    const unsigned n = mysql_num_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long *len = mysql_fetch_lengths(res);
        for (unsigned i = 0; i < n; ++i)
            bytes += row[i] ? (long long)len[i] : 0;
        ++rows;
    }
    mysql_free_result(res);
    g_bareSink = g_bareSink + bytes;
    return rows;
}

// Runs a statement and drops any result.
inline void bareRun(MYSQL *db, const char *sql)
{
    if (mysql_real_query(db, sql, (unsigned long)strlen(sql)))
        throw Error(QString::fromUtf8(mysql_error(db)));
    if (MYSQL_RES *res = mysql_store_result(db))
        mysql_free_result(res);
}

// Prints the server's plan of a statement, one line per table.
inline void explain(MYSQL *db, const QByteArray &sql)
{
    const QByteArray e = "EXPLAIN " + sql;
    if (mysql_real_query(db, e.constData(), (unsigned long)e.size()))
        return;
    MYSQL_RES *res = mysql_store_result(db);
    if (!res)
        return;
    while (MYSQL_ROW row = mysql_fetch_row(res))
        std::printf("    plan: table=%s type=%s key=%s rows=%s extra=%s\n", row[2] ? row[2] : "", row[3] ? row[3] : "",
                    row[5] ? row[5] : "", row[8] ? row[8] : "", row[9] ? row[9] : "");
    mysql_free_result(res);
}

} // namespace folioman::bench
