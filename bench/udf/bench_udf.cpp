// pycode() and split() over a million rows of Chinese text in the embedded server, beside the
// server's own UPPER() and SUBSTRING_INDEX() over the same rows. Run by hand:
//   build/bin/bench_udf [rows]
// Prints the best of three runs of each query, in milliseconds and nanoseconds per row. Every
// query sums over the results in the server, so what is timed is the functions and the scan,
// not the building of a large packet on the way out.
#include "Connection.h"
#include "EmbeddedServer.h"
#include "Error.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace folioman;
using namespace folioman::mysql;

namespace {

// Rows of four names each ("张伟,王芳,李娜,赵敏" and the like) made by the server from its
// sequence table, so filling a million rows takes a few seconds.
QByteArray fillStatement(long long rows)
{
    const QByteArray family = "'张','王','李','赵','刘','陈','杨','黄','吴','周','徐','孙','马',"
                              "'朱','胡','郭','何','高','林','罗','郑','梁','谢','宋','唐','许'";
    const QByteArray given = "'伟','芳','娜','敏','静','丽','强','磊','军','洋','勇','艳','杰',"
                             "'娟','涛','明','超','秀','霞','平','刚','桂','英','华','建','国'";
    QList<QByteArray> names;
    for (int k = 1; k <= 4; ++k) {
        const QByteArray a = QByteArray::number(k * 7 + 1), b = QByteArray::number(k * 13 + 5);
        names << "CONCAT(ELT(1 + (seq * " + a + ") % 26, " + family + "), ELT(1 + (seq * " + b
                     + " DIV 3) % 26, " + given + "), IF(seq % " + QByteArray::number(k + 2)
                     + " = 0, ELT(1 + (seq DIV 7) % 26, " + given + "), ''))";
    }
    return "INSERT INTO bench SELECT seq, CONCAT_WS(',', " + names.join(", ")
           + ") FROM seq_1_to_" + QByteArray::number(rows);
}

// The queries; the server is up and the connection open.
void measure(Connection &db, long long rows)
{
    QElapsedTimer fill;
    fill.start();
    db.run("CREATE FUNCTION split RETURNS STRING SONAME 'shearfn.so'");
    db.run("CREATE FUNCTION pycode RETURNS STRING SONAME 'initialsfn.so'");
    db.run("CREATE DATABASE bench");
    db.run("USE bench");
    db.run("CREATE TABLE bench (id INT PRIMARY KEY, txt VARCHAR(100) NOT NULL)"
           " ENGINE=Aria CHARACTER SET utf8mb4");
    db.run(QString::fromUtf8(fillStatement(rows)));
    const QList<data::Row> sample =
        db.query("SELECT txt, pycode(txt), split(txt, 2), AVG(LENGTH(txt)) FROM bench").rows;
    std::printf("%lld rows filled in %lld ms; e.g. \"%s\" -> pycode \"%s\", split(.., 2) \"%s\";"
                " %s bytes per row\n",
                rows, fill.elapsed(), sample.value(0).value(0).toByteArray().constData(),
                sample.value(0).value(1).toByteArray().constData(),
                sample.value(0).value(2).toByteArray().constData(),
                sample.value(0).value(3).toByteArray().constData());

    // split(txt, 2) and the built-in third-piece idiom agree on every row.
    const QList<data::Row> differ =
        db.query("SELECT COUNT(*) FROM bench WHERE split(txt, 2) <>"
                 " SUBSTRING_INDEX(SUBSTRING_INDEX(txt, ',', 3), ',', -1)").rows;
    std::printf("rows where split(txt, 2) differs from SUBSTRING_INDEX: %s\n\n",
                differ.value(0).value(0).toByteArray().constData());

    const QList<QPair<const char *, QByteArray>> queries = {
        {"scan only        SUM(LENGTH(txt))", "SUM(LENGTH(txt))"},
        {"built-in UPPER   SUM(LENGTH(UPPER(txt)))", "SUM(LENGTH(UPPER(txt)))"},
        {"pycode           SUM(LENGTH(pycode(txt)))", "SUM(LENGTH(pycode(txt)))"},
        {"pycode, count 4  SUM(LENGTH(pycode(txt, 4)))", "SUM(LENGTH(pycode(txt, 4)))"},
        {"built-in SUBSTRING_INDEX (3rd piece)",
         "SUM(LENGTH(SUBSTRING_INDEX(SUBSTRING_INDEX(txt, ',', 3), ',', -1)))"},
        {"split            SUM(LENGTH(split(txt, 2)))", "SUM(LENGTH(split(txt, 2)))"},
    };
    std::printf("%-48s %10s %10s\n", "query over all rows", "best ms", "ns/row");
    for (const auto &[label, expression] : queries) {
        qint64 best = -1;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            db.query("SELECT " + expression + " FROM bench");
            const qint64 ns = t.nsecsElapsed();
            best = best < 0 ? ns : std::min(best, ns);
        }
        std::printf("%-48s %10.1f %10.1f\n", label, best / 1e6, double(best) / double(rows));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // A throw-away state folder: its data folder, and no settings that could send the
    // connection to an outside server.
    QTemporaryDir home;
    qputenv("FOLIOMAN_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    const long long rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    int status = 1;
    try {
        EmbeddedServer::start(win::programDir(), home.filePath("data"));
        measure(*openConnection(QString()), rows);
        status = 0;
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    EmbeddedServer::stop();
    return status;
}
