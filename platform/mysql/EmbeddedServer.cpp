#include "EmbeddedServer.h"

#include "Connection.h"
#include "Error.h"
#include "SqlScript.h"

#include <mysql.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QWaitCondition>

#include <vector>

namespace folioman::mysql {

namespace {

// Written as the last step of the first start: a data folder without it was never finished.
const char *const InstalledMarker = "folioman.installed";

QMutex g_mutex;
QWaitCondition g_allClosed;
bool g_running = false;   // the embedded server holds the data folder
bool g_libraryUp = false; // the library is initialised (as the server, or only as a client)
bool g_ended = false;
int g_connections = 0;
QString g_dataDir;

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The tables of the server's own "mysql" database (procedures, functions, time zones ...),
// from the scripts the server's installer uses, copied into the program folder at build time.
void createSystemTables(Connection &c, const QString &programDir)
{
    c.run(QStringLiteral("CREATE DATABASE IF NOT EXISTS mysql"));
    c.run(QStringLiteral("USE mysql"));
    c.run(QStringLiteral("SET @auth_root_socket=NULL"));
    const QStringList scripts{QStringLiteral("mysql_system_tables.sql"), QStringLiteral("mysql_performance_tables.sql"),
                              QStringLiteral("mysql_system_tables_data.sql")};
    for (const QString &name : scripts) {
        QFile f(programDir + QStringLiteral("/share/system/") + name);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("缺少数据库系统脚本: ") + f.fileName());
        runScript(c, QString::fromUtf8(f.readAll()), name, SplitMode::DelimiterAtLineEnd);
    }
}

// Brings the server library up with options; the caller holds g_mutex.
void initLibrary(const QStringList &options, const QString &dataDir, const QString &tmpDir)
{
    std::vector<QByteArray> bytes;
    bytes.reserve(options.size() + 1);
    bytes.push_back(QByteArrayLiteral("vaultkeeper"));
    for (const QString &o : options)
        bytes.push_back(o.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    static const char *groups[] = {"folioman_embedded", nullptr};
    // The embedded server takes its temporary folder from TMPDIR alone (it ignores --tmpdir),
    // and only while it starts: set it for that moment.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", tmpDir.toLocal8Bit());
    const int failed = mysql_library_init(int(argv.size() - 1), argv.data(), const_cast<char **>(groups));
    if (hadTmp)
        qputenv("TMPDIR", oldTmp);
    else
        qunsetenv("TMPDIR");
    if (failed)
        throw Error(QStringLiteral("嵌入式数据库无法启动 (数据目录 %1)").arg(dataDir));
    g_libraryUp = true;
    g_dataDir = dataDir;
}

} // namespace

QString tmpDirFor(const QString &dataDir)
{
    return QFileInfo(withoutTrailingSlash(dataDir)).absolutePath() + QStringLiteral("/run/dbtmp");
}

QStringList serverOptions(const QString &programDir, const QString &dataDir)
{
    const QString b = withoutTrailingSlash(programDir);
    const QString data = withoutTrailingSlash(dataDir);
    // The installation's tuning, in its order. Options this release no longer has are
    // dropped (innodb_thread_concurrency, innodb_additional_mem_pool_size) or renamed
    // (table_cache, default-character-set, language); the connection-time "set names gbk;
    // autocommit=0" is not used: every connection talks utf8mb4 with autocommit on.
    return {
        QStringLiteral("--no-defaults"),
        QStringLiteral("--basedir=") + b,
        QStringLiteral("--datadir=") + data,
        QStringLiteral("--server_id=1"),
        QStringLiteral("--default-storage-engine=InnoDB"),
        QStringLiteral("--character-set-server=utf8mb4"),
        QStringLiteral("--collation-server=utf8mb4_general_ci"),
        QStringLiteral("--innodb_data_file_path=ibdata1:10M:autoextend"),
        QStringLiteral("--innodb_log_group_home_dir=") + data,
        QStringLiteral("--innodb_autoextend_increment=2"),
        QStringLiteral("--table_open_cache=256"),
        QStringLiteral("--max_connections=1024"),
        QStringLiteral("--query_cache_size=0"),
        QStringLiteral("--tmp_table_size=9M"),
        QStringLiteral("--thread_cache_size=8"),
        QStringLiteral("--innodb_buffer_pool_size=17M"),
        QStringLiteral("--innodb_log_buffer_size=2M"),
        QStringLiteral("--character-sets-dir=") + b + QStringLiteral("/share/charsets"),
        QStringLiteral("--lc-messages-dir=") + b + QStringLiteral("/share"),
        QStringLiteral("--lc-messages=en_US"),
        QStringLiteral("--innodb_file_per_table=1"),
        // No --skip-grant-tables: under it the server refuses CREATE FUNCTION, and the embedded
        // server checks no accounts anyway (it only takes connections from inside the process).
        QStringLiteral("--lower_case_table_names=1"),
        QStringLiteral("--plugin_dir=") + b + QStringLiteral("/plugin"),
    };
}

bool EmbeddedServer::start(const QString &programDir, const QString &dataDir, const Installer &install)
{
    const QString data = withoutTrailingSlash(QDir(dataDir).absolutePath());
    {
        QMutexLocker lock(&g_mutex);
        if (g_running) {
            if (data == g_dataDir)
                return false;
            throw Error(QStringLiteral("嵌入式数据库已在另一数据目录运行: ") + g_dataDir);
        }
        if (g_ended)
            throw Error(QStringLiteral("嵌入式数据库已关闭, 本进程不能再次启动"));
        if (g_libraryUp)
            throw Error(QStringLiteral("本进程已连接外部数据库服务器, 不能再启动嵌入式数据库"));

        QDir dir(data);
        if (!dir.exists() && !QDir().mkpath(data))
            throw Error(QStringLiteral("无法创建数据目录: ") + data);
        const bool installed = QFile::exists(data + QLatin1Char('/') + QLatin1String(InstalledMarker));
        if (!installed && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            throw Error(QStringLiteral("数据目录不完整 (首次安装未完成), 请清空后重试: ") + data);

        // Temporary tables are named after a process id that the embedded server leaves at 0:
        // processes sharing /tmp would take each other's files, so each data folder has its own.
        QDir tmp(tmpDirFor(data));
        if (!QDir().mkpath(tmp.path()) || !QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            throw Error(QStringLiteral("无法创建临时目录: ") + tmp.path());
        initLibrary(serverOptions(programDir, data), data, tmp.path());
        g_running = true;
        if (installed)
            return false;
    }

    try {
        Connection c{QString()};
        createSystemTables(c, withoutTrailingSlash(programDir));
        c.run(QStringLiteral("USE mysql"));
        if (install)
            install(c);
    } catch (...) {
        stop();
        throw;
    }
    QFile marker(data + QLatin1Char('/') + QLatin1String(InstalledMarker));
    if (!marker.open(QIODevice::WriteOnly) || marker.write("1\n") != 2)
        throw Error(QStringLiteral("无法写入数据目录: ") + marker.fileName());
    return true;
}

void EmbeddedServer::ensureClientLibrary(const QString &programDir, const QString &scratchDir)
{
    QMutexLocker lock(&g_mutex);
    if (g_libraryUp)
        return;
    if (g_ended)
        throw Error(QStringLiteral("数据库客户端已关闭"));
    if (!QDir().mkpath(scratchDir))
        throw Error(QStringLiteral("无法创建目录: ") + scratchDir);
    const QString b = withoutTrailingSlash(programDir);
    // Only the client calls are used; the local server part keeps no tables of its own.
    initLibrary({QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + scratchDir,
                 QStringLiteral("--innodb=OFF"), QStringLiteral("--default-storage-engine=Aria"),
                 QStringLiteral("--character-sets-dir=") + b + QStringLiteral("/share/charsets"),
                 QStringLiteral("--lc-messages-dir=") + b + QStringLiteral("/share"), QStringLiteral("--lc-messages=en_US"),
                 QStringLiteral("--skip-grant-tables")},
                scratchDir, scratchDir);
}

void EmbeddedServer::stop()
{
    QMutexLocker lock(&g_mutex);
    if (!g_libraryUp)
        return;
    while (g_connections > 0)
        g_allClosed.wait(&g_mutex);
    mysql_library_end();
    g_running = false;
    g_libraryUp = false;
    g_ended = true;
}

bool EmbeddedServer::isRunning()
{
    QMutexLocker lock(&g_mutex);
    return g_running;
}

QString EmbeddedServer::dataDir()
{
    QMutexLocker lock(&g_mutex);
    return g_dataDir;
}

void EmbeddedServer::connectionOpened()
{
    QMutexLocker lock(&g_mutex);
    ++g_connections;
}

void EmbeddedServer::connectionClosed()
{
    QMutexLocker lock(&g_mutex);
    if (--g_connections == 0)
        g_allClosed.wakeAll();
}

} // namespace folioman::mysql
