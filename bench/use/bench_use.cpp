// bench_use [registrations] [log rows]: figures of the use statistics and the archiving log on
// this machine, in a fresh state folder. First the pages search through vaultkeeper and paint
// their grids, over `registrations` registrations with one record each (100,000 unless told)
// spread over a year, and `log rows` archiving-log rows (1,000,000 unless told) spread over
// 1,000 days; then, once the server has ended, the same statements run on the bare client API
// of the embedded server in this process, on the same data, reading every value.
#include "BenchFigures.h"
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
#include "SingleInstance.h"
#include "TimeZone.h"
#include "UseQuery.h"
#include "VaultServer.h"
#include "cDM.h"

#include "ButtonEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <mysql.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace folioman;
using namespace folioman::client;
using Clock = std::chrono::steady_clock;

namespace {

// A widget (or the dataset) of a page, by its objectName: the pages keep them to themselves.
template <class T> T *part(QObject *page, const char *name)
{
    T *w = page->findChild<T *>(QLatin1String(name));
    if (!w)
        throw Error(QStringLiteral("no %1 on the page").arg(QLatin1String(name)));
    return w;
}

double medianMs(int repeats, const std::function<void()> &f)
{
    std::vector<double> t;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return bench::median(t);
}

void exec(const QString &sql)
{
    int code = 0;
    cDM->ExecCommand(sql, code);
    if (code != 0)
        throw Error(cDM->LastError());
}

// One search of a page: its statement and what it cost through the server.
struct Case
{
    explicit Case(const char *n) : name(n) {}
    const char *name;
    QString sql;
    int rows = 0;
    double page = 0;  // search click to the grid's first paint
    double query = 0; // of it QueryData alone
};

void measure(TUseQueryPage *page, Case &c)
{
    c.sql = page->SearchSql();
    c.page = medianMs(5, [&] {
        page->EditBoxButtonClick();
        part<TDBGridEh>(page, "DBGrid1")->viewport()->repaint();
    });
    c.rows = part<data::TClientDataSet>(page, "CDS")->recordCount();
    data::DataPacket p;
    c.query = medianMs(5, [&] { cDM->QueryData(c.sql, p); });
    std::printf("%-34s %7d rows  page median %8.1f ms  of it QueryData %8.1f ms\n", c.name, c.rows, c.page, c.query);
}

std::vector<Case> throughServer(int registrations, int logRows)
{
    std::printf("== through vaultkeeper: the page's search to the grid's first paint\n");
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

    auto start = Clock::now();
    // Built by hand: the statements' own % signs are not placeholders.
    QString fill = QStringLiteral(
        "SET SESSION max_recursive_iterations={n}; "
        "INSERT INTO dbusingregist (regDate,LendUser,WorkUnits,UsingDescr,UsingPurpose,UsingSpan,UsingType,oper,status) "
        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM s WHERE n<{n}) "
        "SELECT NOW() - INTERVAL n%365 DAY - INTERVAL n%86400 SECOND, CONCAT('借阅人',n%500), "
        "ELT(1+n%4,'档案室','办公室','财务处','人事处'), CONCAT('查阅第',n,'号'), '工作查考', 30, n%3, '管理员', "
        "IF(n%50=0,-1,IF(n%3=0,0,1)) FROM s; "
        "INSERT INTO dbusingdetail (tablename,srowid,ArchiveNo,typicalfield,accid,regrowid,status) "
        "SELECT 'utwsjh', row_id, CONCAT('A-',LPAD(row_id,7,'0')), CONCAT('A-',row_id,'|',IF(row_id%2,'合同','通知'),'第',row_id,'号'), "
        "'admin', row_id, IF(UsingType=1 AND row_id%2=1,1,0) FROM dbusingregist");
    fill.replace(QLatin1String("{n}"), QString::number(registrations));
    exec(fill);
    QString log = QStringLiteral(
        "SET SESSION max_recursive_iterations={n}; "
        "INSERT INTO dbarchivedetail (srowid,typicalfield,tablename,targettable,tabledesc,oper,regDate) "
        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM s WHERE n<{n}) "
        "SELECT n, CONCAT('A-',LPAD(n,7,'0'),'|',2015+n%5,'年度',IF(n%2,'合同','通知'),'第',n,'号'), 'wsjh1', '', '文书档案', "
        "ELT(1+n%5,'管理员','李文书','王档案','张科长','赵主任'), NOW() - INTERVAL n%1000 DAY - INTERVAL n%86400 SECOND FROM s");
    log.replace(QLatin1String("{n}"), QString::number(logRows));
    exec(log);
    std::printf("%d registrations and %d log rows written in %.1f s\n", registrations, logRows,
                std::chrono::duration<double>(Clock::now() - start).count());

    QWidget window;
    window.resize(1200, 760);
    auto *stats = new TfrLendQuery(&window);
    auto *archive = new TfrArchiveQuery(&window);
    window.show();
    for (QWidget *p : {static_cast<QWidget *>(stats), static_cast<QWidget *>(archive)})
        p->setGeometry(window.rect());
    QCoreApplication::processEvents();

    const QDate today = QDate::currentDate();
    std::vector<Case> cases;
    cases.emplace_back("statistics, last 30 days");
    part<QDateEdit>(stats, "D1")->setDate(today.addDays(-30));
    stats->raise();
    measure(stats, cases.back());
    cases.emplace_back("statistics, the whole year");
    part<QDateEdit>(stats, "D1")->setDate(today.addDays(-400));
    measure(stats, cases.back());
    cases.emplace_back("statistics, overdue loans, the year");
    part<QCheckBox>(stats, "CheckBox1")->setChecked(true);
    measure(stats, cases.back());
    part<QCheckBox>(stats, "CheckBox1")->setChecked(false);
    cases.emplace_back("statistics, two words, the year");
    part<kit::TButtonEdit>(stats, "EditBox")->setText(QStringLiteral("合同 办公室"));
    measure(stats, cases.back());

    archive->raise();
    cases.emplace_back("archiving log, last 30 days");
    part<QDateEdit>(archive, "D1")->setDate(today.addDays(-30));
    measure(archive, cases.back());
    cases.emplace_back("archiving log, two words, 30 days");
    part<kit::TButtonEdit>(archive, "EditBox")->setText(QStringLiteral("合同 李文书"));
    measure(archive, cases.back());
    cases.emplace_back("archiving log, a word, 1000 days");
    part<kit::TButtonEdit>(archive, "EditBox")->setText(QStringLiteral("张科长"));
    part<QDateEdit>(archive, "D1")->setDate(today.addDays(-1000));
    measure(archive, cases.back());

    delete stats;
    delete archive;
    dm.DCOMCon.close();
    cDM = nullptr;
    QLockFile lock(win::SingleInstance(QString::fromLatin1(server::InstanceMutex)).lockFileName());
    for (int i = 0; i < 300 && !lock.tryLock(0); ++i)
        QThread::msleep(100);
    return cases;
}

using bench::bareQuery;
using bench::bareRun;
using bench::explain;

void inProcess(const std::vector<Case> &cases)
{
    std::printf("== the same SQL on the bare client API in process (the program's own server)\n");
    db::startDatabase();
    mysql_thread_init();
    MYSQL *db = mysql_init(nullptr);
    mysql_options(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray socket = mysql::EmbeddedServer::socketPath().toLocal8Bit();
    if (!mysql_real_connect(db, nullptr, "root", nullptr, "folioman", 0, socket.constData(), 0))
        throw Error(QString::fromUtf8(mysql_error(db)));
    for (const Case &c : cases) {
        long long n = 0;
        const QByteArray sql = c.sql.toUtf8();
        const double bare = medianMs(5, [&] { n = bareQuery(db, sql); });
        std::printf("%-34s %7lld rows  bare median %8.1f ms  page/bare %5.2f  QueryData/bare %5.2f\n", c.name, n, bare,
                    c.page / bare, c.query / bare);
        explain(db, sql);
    }
    // What an index of the registration date would give the statistics (their ORDER BY).
    bareRun(db, "ALTER TABLE dbusingregist ADD INDEX ix_probe_regdate (regDate)");
    for (const Case &c : cases) {
        if (!c.sql.contains(QLatin1String("dbusingregist")))
            continue;
        const QByteArray sql = c.sql.toUtf8();
        long long n = 0;
        std::printf("%-34s with (regDate) bare median %8.1f ms\n", c.name, medianMs(3, [&] { n = bareQuery(db, sql); }));
        explain(db, sql);
    }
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
    const int registrations = argc > 1 ? std::max(100, atoi(argv[1])) : 100000;
    const int logRows = argc > 2 ? std::max(100, atoi(argv[2])) : 1000000;
    try {
        const std::vector<Case> cases = throughServer(registrations, logRows);
        bench::runBareOnItsThread([&] { inProcess(cases); });
    } catch (const Error &e) {
        std::fprintf(stderr, "bench_use: %s\n", e.text().toUtf8().constData());
        return 1;
    }
    return 0;
}
