// bench_records [rows]: figures of the record search on this machine, in a fresh state folder.
// First the list frame searches a level of `rows` records (1,000,000 unless told) through
// vaultkeeper and paints its grid; then, once the server has ended, the same statement runs on
// the bare client API of the embedded server in this process, on the same data, without and
// without and with the indexes that could serve it.
#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "ClientSettings.h"
#include "DBGridEh.h"
#include "DataPacket.h"
#include "Database.h"
#include "EmbeddedServer.h"
#include "BareSql.h"
#include "Error.h"
#include "Paths.h"
#include "RecordCategory.h"
#include "RecordSearch.h"
#include "SingleInstance.h"
#include "TimeZone.h"
#include "VaultServer.h"
#include "cDM.h"
#include "frDataEdit.h"
#include "ButtonEdit.h"

#include <QApplication>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace folioman;
using namespace folioman::client;
using Clock = std::chrono::steady_clock;

namespace {

const QString Words = QStringLiteral("2019 合同 第1");

double ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double medianMs(int repeats, const std::function<void()> &f)
{
    std::vector<double> t;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        f();
        t.push_back(ms(start, Clock::now()));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void exec(const QString &sql)
{
    int code = 0;
    cDM->ExecCommand(sql, code);
    if (code != 0)
        throw Error(cDM->LastError());
}

struct Plan
{
    QString table;
    QString searchSql;
    QString treeSql;
    double frame = 0, query = 0, tree = 0;
    int found = 0;
};

Plan throughServer(int rows)
{
    std::printf("== through vaultkeeper: the list frame's search to the grid's first paint\n");
    if (QProcess::execute(win::programPath(QStringLiteral("vaultkeeper")), {QStringLiteral("/regserver")}) != 0)
        throw Error(QStringLiteral("vaultkeeper /regserver failed"));
    SetBuiltInSettings();
    DeriveSkinColors();
    TcDM dm;
    cDM = &dm;
    dm.DCOMCon.setActivationTimeout(120000);
    dm.DCOMCon.setCallTimeout(900000);
    dm.OpenConnection();
    dm.Login(QStringLiteral("bench"), QStringLiteral("admin"), QStringLiteral("908172"));

    Plan plan;
    plan.table = test::CreateRecordCategory(2, QStringLiteral("基准档案"), 0).tables.first();
    auto start = Clock::now();
    // Built by hand: the statement's own % signs are not placeholders.
    QString fill = QStringLiteral("SET SESSION max_recursive_iterations={rows}; INSERT INTO {table} "
                                  "(FilingYear,Retention,FondsNo,PieceNo,ArchiveNo,MainTitle,archiving) "
                                  "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM s WHERE n<{rows}) "
                                  "SELECT 2015+n%5, ELT(1+n%3,'永久','长期','短期'), 'F1', n, CONCAT('A-',LPAD(n,7,'0')), "
                                  "CONCAT(2015+n%5,'年度',IF(n%2,'合同','通知'),'第',n,'号'), IF(n%4=0,0,-1) FROM s");
    fill.replace(QLatin1String("{rows}"), QString::number(rows)).replace(QLatin1String("{table}"), plan.table);
    exec(fill);
    std::printf("%d records written in %.1f s\n", rows, ms(start, Clock::now()) / 1000);

    TTableDesc desc;
    desc.tablename = plan.table;
    QWidget window;
    window.resize(1100, 760);
    TfrDataEdit *list = TfrDataEdit::CreateIn(&window, desc, &window);
    list->setGeometry(window.rect());
    window.show();
    QCoreApplication::processEvents();
    // The list's widgets, found by name as the list keeps them to itself.
    auto *grid = list->findChild<TDBGridEh *>(QStringLiteral("DBGrid1"));
    list->findChild<folioman::kit::TButtonEdit *>(QStringLiteral("EditBox"))->setText(Words);
    plan.searchSql = list->SearchSql(Words);
    plan.frame = medianMs(5, [&] {
        list->EditBoxButtonClick();
        grid->viewport()->repaint(); // the first paint of the rows found
    });
    plan.found = list->CDS->recordCount();
    data::DataPacket p;
    plan.query = medianMs(5, [&] { cDM->QueryData(plan.searchSql, p); });
    const double count = medianMs(5, [&] {
        data::DataPacket c;
        cDM->QueryData(QStringLiteral("SELECT COUNT(*) FROM (") + plan.searchSql + QStringLiteral(") x"), c);
    });
    data::TClientDataSet cds;
    const double intoDataSet = medianMs(5, [&] { cDM->QueryData(plan.searchSql, cds); });
    const double paint = medianMs(5, [&] { grid->viewport()->repaint(); });
    plan.treeSql = NavigationTreeSql(plan.table, FormalTreeScope(), list->Settings().groupfield);
    plan.tree = medianMs(3, [&] { cDM->QueryData(plan.treeSql, p); });
    std::printf("search SQL: %s\n", plan.searchSql.toUtf8().constData());
    std::printf("records found                            %8d\n", plan.found);
    std::printf("search click to first paint       median %8.1f ms\n", plan.frame);
    std::printf("  of it QueryData (RPC, server, packet)  %8.1f ms\n", plan.query);
    std::printf("  of it dataset, grid and paint          %8.1f ms\n", plan.frame - plan.query);
    std::printf("the search counted on the server  median %8.1f ms (its execution, one row back)\n", count);
    std::printf("QueryData into a client dataset   median %8.1f ms\n", intoDataSet);
    std::printf("one repaint of the grid           median %8.1f ms\n", paint);
    std::printf("tree GROUP BY through QueryData   median %8.1f ms (%lld rows)\n", plan.tree, (long long)p.rows.size());
    delete list;
    dm.DCOMCon.close();
    cDM = nullptr;
    QLockFile lock(win::SingleInstance(QString::fromLatin1(server::InstanceMutex)).lockFileName());
    for (int i = 0; i < 300 && !lock.tryLock(0); ++i)
        QThread::msleep(100);
    return plan;
}

using bench::bareQuery;
using bench::bareRun;
using bench::explain;

void inProcess(const Plan &plan)
{
    std::printf("== the same SQL on the bare client API in process (the program's own server)\n");
    db::startDatabase();
    mysql_thread_init();
    MYSQL *db = mysql_init(nullptr);
    mysql_options(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray socket = mysql::EmbeddedServer::socketPath().toLocal8Bit();
    if (!mysql_real_connect(db, nullptr, "root", nullptr, "folioman", 0, socket.constData(), 0))
        throw Error(QString::fromUtf8(mysql_error(db)));
    const QByteArray search = plan.searchSql.toUtf8();
    const QByteArray tree = plan.treeSql.toUtf8();
    long long n = 0;
    const double bare = medianMs(5, [&] { n = bareQuery(db, search); });
    std::printf("search, bare                      median %8.1f ms (%lld rows)\n", bare, n);
    explain(db, search);
    std::printf("  frame / bare                           %8.2f\n", plan.frame / bare);
    const double bareTree = medianMs(3, [&] { bareQuery(db, tree); });
    std::printf("tree GROUP BY, bare, with the level's ix_navigation median %8.1f ms\n", bareTree);
    explain(db, tree);

    // Without the navigation index, and with an index of the scope and the order field.
    const QByteArray t = plan.table.toUtf8();
    bareRun(db, ("ALTER TABLE " + t + " DROP INDEX ix_navigation").constData());
    std::printf("tree GROUP BY, bare, without it   median %8.1f ms\n", medianMs(3, [&] { bareQuery(db, tree); }));
    explain(db, tree);
    bareRun(db, ("ALTER TABLE " + t + " ADD INDEX ix_scope_order (archiving, ArchiveNo)").constData());
    std::printf("search with (archiving, ArchiveNo), bare median %8.1f ms\n", medianMs(5, [&] { bareQuery(db, search); }));
    explain(db, search);
    mysql_close(db);
    mysql_thread_end();
    db::stopDatabase();
}

} // namespace

int main(int argc, char *argv[])
{
    folioman::win::pinLocalTimeZone();
    QTemporaryDir home;
    qputenv("FOLIOMAN_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1000, atoi(argv[1])) : 1000000;
    try {
        const Plan plan = throughServer(rows);
        bench::runBareOnItsThread([&] { inProcess(plan); });
    } catch (const Error &e) {
        std::fprintf(stderr, "bench_records: %s\n", e.text().toUtf8().constData());
        return 1;
    }
    return 0;
}
