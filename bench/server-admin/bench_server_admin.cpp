// Prints: the console's backup of a database with 200,000 records, its load into an empty
// database and a full restore (safety backup included), against mariadb-dump and the mariadb
// client on a standalone MariaDB server (/usr/sbin/mariadbd on a private socket, same InnoDB
// settings) holding the same data.
// Run: FOLIOMAN_HOME=$(mktemp -d) build/bin/bench_server_admin
#include "ConsoleLog.h"
#include "Connection.h"
#include "Database.h"
#include "DatabaseDump.h"
#include "Error.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace folioman;

namespace {

constexpr int Volumes = 20000;
constexpr int Documents = 180000;
constexpr int Rounds = 3;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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

class StandaloneServer
{
public:
    explicit StandaloneServer(const QString &dir) : m_dir(dir)
    {
        QDir().mkpath(dir + QStringLiteral("/data"));
        QByteArray boot = "CREATE DATABASE IF NOT EXISTS mysql;\nUSE mysql;\n";
        for (const char *f : {"mysql_system_tables.sql", "mysql_performance_tables.sql", "mysql_system_tables_data.sql"}) {
            QFile file(win::programPath(QStringLiteral("share/system/") + QString::fromLatin1(f)));
            if (!file.open(QIODevice::ReadOnly))
                throw Error(QStringLiteral("missing ") + file.fileName());
            boot += file.readAll();
        }
        QProcess bootstrap;
        bootstrap.start(QStringLiteral("/usr/sbin/mariadbd"), options() << QStringLiteral("--bootstrap"));
        if (!bootstrap.waitForStarted())
            throw Error(QStringLiteral("cannot start /usr/sbin/mariadbd"));
        bootstrap.write(boot);
        bootstrap.closeWriteChannel();
        if (!bootstrap.waitForFinished(300000) || bootstrap.exitCode() != 0)
            throw Error(QStringLiteral("bootstrap failed: ") + QString::fromUtf8(bootstrap.readAllStandardError()));
        m_server.setStandardOutputFile(dir + QStringLiteral("/server.log"));
        m_server.setStandardErrorFile(dir + QStringLiteral("/server.log"), QIODevice::Append);
        m_server.start(QStringLiteral("/usr/sbin/mariadbd"),
                       options() << QStringLiteral("--socket=") + socket() << QStringLiteral("--skip-networking")
                                 << QStringLiteral("--skip-grant-tables")
                                 << QStringLiteral("--pid-file=") + dir + QStringLiteral("/mysqld.pid"));
        for (int i = 0; i < 600 && !QFileInfo::exists(socket()); ++i)
            QThread::msleep(100);
        if (!QFileInfo::exists(socket()))
            throw Error(QStringLiteral("the standalone server did not come up; see ") + dir + QStringLiteral("/server.log"));
    }
    ~StandaloneServer()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(60000))
            m_server.kill();
    }
    QString socket() const { return m_dir + QStringLiteral("/mysqld.sock"); }
    QStringList client(const QString &db = {}) const
    {
        QStringList a{QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket(), QStringLiteral("--user=root"),
                      QStringLiteral("--default-character-set=utf8mb4")};
        if (!db.isEmpty())
            a << db;
        return a;
    }
    void sql(const QString &statement) const
    {
        runTool(QStringLiteral("mariadb"), client() << QStringLiteral("-e") << statement);
    }

private:
    QStringList options() const
    {
        QStringList o{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + m_dir + QStringLiteral("/data"),
                      QStringLiteral("--lc-messages-dir=") + win::programPath(QStringLiteral("share")),
                      QStringLiteral("--character-set-server=utf8mb4"), QStringLiteral("--collation-server=utf8mb4_general_ci"),
                      QStringLiteral("--innodb_buffer_pool_size=17M"), QStringLiteral("--innodb_log_buffer_size=2M"),
                      QStringLiteral("--innodb_file_per_table=1"), QStringLiteral("--lower_case_table_names=1")};
        if (geteuid() == 0)
            o << QStringLiteral("--user=root");
        return o;
    }
    QString m_dir;
    QProcess m_server;
};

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

        std::vector<double> backupMs;
        admin::DumpStats stats;
        for (int r = 0; r < Rounds; ++r) {
            t.restart();
            stats = admin::backupDatabase(*c, session, ours);
            backupMs.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("console backup:                 median %8.0f ms (of %d), %lld rows, %.1f MB\n", median(backupMs),
                    Rounds, stats.rows, stats.bytes / 1e6);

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
        std::printf("console load into empty db:     median %8.0f ms (of %d)\n", median(loadMs), Rounds);

        t.restart();
        admin::restoreDatabase(*c, session, ours, dir + QStringLiteral("/safety.sql"));
        std::printf("console restore (with safety backup and replace): %.0f ms\n", t.nsecsElapsed() / 1e6);

        if (!QFileInfo::exists(QStringLiteral("/usr/sbin/mariadbd"))) {
            std::printf("no /usr/sbin/mariadbd: the comparison with the MariaDB tools is skipped\n");
        } else {
            StandaloneServer server(dir + QStringLiteral("/standalone"));
            server.sql(QStringLiteral("CREATE DATABASE folioman DEFAULT CHARACTER SET utf8mb4"));
            const double setupMs = runTool(QStringLiteral("mariadb"), server.client(QStringLiteral("folioman")), ours);
            std::printf("mariadb < console backup (standalone server): %8.0f ms\n", setupMs);

            const QString theirs = dir + QStringLiteral("/mariadb-dump.sql");
            std::vector<double> dumpMs, toolLoadMs;
            for (int r = 0; r < Rounds; ++r)
                dumpMs.push_back(runTool(QStringLiteral("mariadb-dump"),
                                         server.client() << QStringLiteral("--single-transaction") << QStringLiteral("--routines")
                                                         << QStringLiteral("--triggers") << QStringLiteral("--hex-blob")
                                                         << QStringLiteral("folioman"),
                                         {}, theirs));
            for (int r = 0; r < Rounds; ++r) {
                server.sql(QStringLiteral("DROP DATABASE IF EXISTS loadtest; CREATE DATABASE loadtest DEFAULT CHARACTER SET utf8mb4"));
                toolLoadMs.push_back(runTool(QStringLiteral("mariadb"), server.client(QStringLiteral("loadtest")), theirs));
            }
            std::printf("mariadb-dump --single-transaction: median %8.0f ms (of %d), %.1f MB\n", median(dumpMs), Rounds,
                        QFileInfo(theirs).size() / 1e6);
            std::printf("mariadb < dump into empty db:   median %8.0f ms (of %d)\n", median(toolLoadMs), Rounds);
        }
        c.reset();
        db::stopDatabase();
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
