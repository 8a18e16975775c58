#include "EmbeddedServer.h"

#include "Connection.h"
#include "Error.h"
#include "Settings.h"

#include <mysql.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace folioman::mysql {

namespace {

// Written as the last step of the first start: a data folder without it was never finished.
const char *const InstalledMarker = "folioman.installed";

// How long the server may take to come up (crash recovery of a large folder included) and
// to end the clean way before it is killed.
constexpr int StartSeconds = 600;
constexpr int StopSeconds = 120;

QMutex g_mutex;
QWaitCondition g_allClosed;
bool g_running = false;
bool g_clientUp = false;
int g_connections = 0;
pid_t g_pid = -1;
QString g_dataDir;

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString stateOf(const QString &dataDir)
{
    return QFileInfo(withoutTrailingSlash(dataDir)).absolutePath();
}

QString serverProgram()
{
    return win::ReadSetting(QStringLiteral("Database"), QStringLiteral("ServerProgram"),
                            QStringLiteral("/usr/sbin/mariadbd"));
}

void makePrivateDir(const QString &path)
{
    if (!QDir().mkpath(path) || !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw Error(QStringLiteral("无法创建目录: ") + path);
}

// The kernel tells a child that its parent died when the thread that forked it ends, not the
// process: a start from a thread that ends earlier (a worker) would stop the server with it.
// So children are forked on the main thread, or on one thread kept for this till the end.
void runOnLastingThread(const std::function<void()> &job)
{
    if (gettid() == getpid()) {
        job();
        return;
    }
    // Never destroyed: the thread waits on them until the process ends.
    struct Lasting
    {
        std::mutex mutex;
        std::condition_variable wake;
        std::function<void()> pending;
        bool started = false;
    };
    static Lasting *const lasting = new Lasting;
    auto &[mutex, wake, pending, started] = *lasting;
    std::unique_lock lock(mutex);
    if (!started) {
        std::thread([] {
            std::unique_lock own(lasting->mutex);
            for (;;) {
                lasting->wake.wait(own, [] { return bool(lasting->pending); });
                lasting->pending();
                lasting->pending = nullptr;
                lasting->wake.notify_all();
            }
        }).detach();
        started = true;
    }
    wake.wait(lock, [&] { return !pending; });
    bool done = false;
    pending = [&] {
        job();
        done = true;
    };
    wake.notify_all();
    wake.wait(lock, [&] { return done; });
}

// Starts program with args, stdin from stdinFd (or /dev/null), stdout and stderr appended to
// log. The child is told to stop when this process ends, runs in a process group of its own
// (a terminal's Ctrl+C goes to this program, which then stops it the clean way) and keeps none
// of this process's descriptors.
pid_t forkServer(const QString &program, const QStringList &args, int stdinFd, const QString &log);

pid_t spawn(const QString &program, const QStringList &args, int stdinFd, const QString &log)
{
    pid_t pid = -1;
    int forkError = 0;
    runOnLastingThread([&] {
        pid = forkServer(program, args, stdinFd, log);
        forkError = errno;
    });
    if (pid < 0)
        throw Error(QStringLiteral("无法启动数据库服务器: ") + QString::fromLocal8Bit(strerror(forkError)));
    return pid;
}

pid_t forkServer(const QString &program, const QStringList &args, int stdinFd, const QString &log)
{
    std::vector<QByteArray> bytes;
    bytes.push_back(program.toLocal8Bit());
    for (const QString &a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray logPath = log.toLocal8Bit();
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        setpgid(0, 0);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int s : {SIGPIPE, SIGINT, SIGHUP, SIGTERM, SIGQUIT})
            signal(s, SIG_DFL);
        const int in = stdinFd >= 0 ? stdinFd : open("/dev/null", O_RDONLY);
        const int out = open(logPath.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
            _exit(127);
        close_range(3, ~0U, 0);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Answers true with *status once pid has ended.
bool reaped(pid_t pid, int *status)
{
    return waitpid(pid, status, WNOHANG) == pid;
}

// Waits at most seconds for pid to end; answers whether it did.
bool waitEnded(pid_t pid, int seconds, int *status)
{
    QDeadlineTimer deadline(seconds * 1000);
    while (!reaped(pid, status)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

void endProcess(pid_t pid)
{
    // The server does not see a SIGTERM that arrives while it is still starting: ask again
    // every second until it goes, and kill it only when it never does.
    int status = 0;
    for (int second = 0; second < StopSeconds; ++second) {
        kill(pid, SIGTERM);
        if (waitEnded(pid, 1, &status))
            return;
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

// The [ERROR] lines the server wrote into its log from offset on.
QString serverErrors(const QString &log, qint64 offset)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return {};
    QStringList errors;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (line.contains(QLatin1String("[ERROR]")) || line.startsWith(QLatin1String("ERROR")))
            errors.append(line.trimmed());
    if (errors.size() > 6)
        errors = errors.mid(errors.size() - 6);
    return errors.join(QLatin1Char('\n'));
}

Error startFailure(const QString &why, const QString &log, qint64 offset, const QString &data)
{
    QString text = QStringLiteral("数据库服务器无法启动: ") + why;
    const QString errors = serverErrors(log, offset);
    if (!errors.isEmpty())
        text += QLatin1Char('\n') + errors;
    text += QStringLiteral("\n请按日志 %1 中的原因处理 (磁盘空间, 文件权限, 数据目录 %2), 然后重新启动本程序;"
                           " 数据目录无法修复时, 把它移走后重新启动会建立新的数据库, 再从备份恢复。")
                .arg(log, data);
    return Error(text);
}

qint64 sizeOf(const QString &file)
{
    return QFileInfo(file).size();
}

QByteArray readProcFile(pid_t pid, const char *name)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

pid_t parentOf(pid_t pid)
{
    // "pid (comm) state ppid ...": the name may hold spaces, so read after its last ')'.
    const QByteArray stat = readProcFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 1 ? pid_t(fields.at(1).toInt()) : -1;
}

// The process that started the server of a data folder, kept beside its pid file: a server
// whose parent is still that process belongs to it; one whose parent is anybody else (init, or
// a session's reaper of orphans) was left behind.
QString starterFile(const QString &runDir)
{
    return runDir + QStringLiteral("/starter.pid");
}

void noteStarter(const QString &runDir)
{
    QFile f(starterFile(runDir));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QByteArray::number(qint64(getpid())) + '\n');
}

pid_t pidIn(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? pid_t(f.readAll().trimmed().toInt()) : pid_t(0);
}

// A server left behind on this data folder (its starter was killed, and the stop request that
// its death sends went unseen, as it does while the server starts) is stopped the clean way
// before the folder is used again, and killed only when it does not stop.
void stopLeftover(const QString &runDir, const QString &data)
{
    const pid_t pid = pidIn(runDir + QStringLiteral("/mariadbd.pid"));
    if (pid <= 0)
        return;
    const QByteArray wanted = "--datadir=" + data.toLocal8Bit();
    auto alive = [&] { return readProcFile(pid, "cmdline").split('\0').contains(wanted); };
    if (!alive())
        return; // gone, or another program now has that number
    const pid_t starter = pidIn(starterFile(runDir));
    const pid_t parent = parentOf(pid);
    if (parent > 1 && parent == starter && parent != getpid())
        throw Error(QStringLiteral("数据目录 %1 正由另一程序 (进程 %2) 的数据库服务器使用").arg(data).arg(parent));
    QDeadlineTimer deadline(StopSeconds * 1000);
    QDeadlineTimer nextAsk(0);
    while (alive()) {
        if (deadline.hasExpired()) {
            kill(pid, SIGKILL);
        } else if (nextAsk.hasExpired()) {
            kill(pid, SIGTERM);
            nextAsk.setRemainingTime(1000);
        }
        QThread::msleep(20);
    }
}

// The tables of the server's own "mysql" database (accounts, procedures, functions, time
// zones ...) from the scripts the server's installer uses, copied into the program folder at
// build time, run by the server in its bootstrap mode.
void bootstrap(const QString &programDir, const QString &data, const QString &runDir, const QString &log)
{
    QByteArray script = "CREATE DATABASE IF NOT EXISTS mysql;\nUSE mysql;\nSET @auth_root_socket=NULL;\n";
    for (const char *name : {"mysql_system_tables.sql", "mysql_performance_tables.sql", "mysql_system_tables_data.sql"}) {
        QFile f(programDir + QStringLiteral("/share/system/") + QLatin1String(name));
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("缺少数据库系统脚本: ") + f.fileName());
        script += f.readAll();
        script += '\n';
    }
    const QString scriptFile = runDir + QStringLiteral("/bootstrap.sql");
    {
        QFile out(scriptFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(script) != script.size())
            throw Error(QStringLiteral("无法写入: ") + scriptFile);
    }
    const int in = open(scriptFile.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw Error(QStringLiteral("无法读取: ") + scriptFile);
    const qint64 offset = sizeOf(log);
    QStringList args = serverOptions(programDir, data);
    args << QStringLiteral("--bootstrap");
    pid_t pid = -1;
    try {
        pid = spawn(serverProgram(), args, in, log);
    } catch (...) {
        close(in);
        throw;
    }
    close(in);
    int status = 0;
    if (!waitEnded(pid, StartSeconds, &status)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    QFile::remove(scriptFile);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw startFailure(QStringLiteral("系统表无法建立"), log, offset, data);
}

bool answers(const QString &socket)
{
    MYSQL *m = mysql_init(nullptr);
    if (!m)
        return false;
    const QByteArray path = socket.toLocal8Bit();
    const bool ok = mysql_real_connect(m, nullptr, "root", nullptr, nullptr, 0, path.constData(), 0) != nullptr;
    mysql_close(m);
    return ok;
}

// Starts the server for clients and waits until it takes connections; the caller holds g_mutex.
void launch(const QString &programDir, const QString &data)
{
    const QString runDir = serverRunDirFor(data);
    const QString log = runDir + QStringLiteral("/mariadbd.log");
    const QString socket = runDir + QStringLiteral("/mariadbd.sock");
    const qint64 offset = sizeOf(log);
    const pid_t pid = spawn(serverProgram(), serverOptions(programDir, data), -1, log);
    noteStarter(runDir);
    QDeadlineTimer deadline(StartSeconds * 1000);
    int status = 0;
    for (;;) {
        if (reaped(pid, &status)) {
            const QString how = WIFEXITED(status) && WEXITSTATUS(status) == 127
                                    ? QStringLiteral("服务器程序 %1 无法运行").arg(serverProgram())
                                    : QStringLiteral("服务器已退出");
            throw startFailure(how, log, offset, data);
        }
        if (QFileInfo::exists(socket) && answers(socket))
            break;
        if (deadline.hasExpired()) {
            endProcess(pid);
            throw startFailure(QStringLiteral("%1 秒内未就绪").arg(StartSeconds), log, offset, data);
        }
        QThread::msleep(10);
    }
    g_pid = pid;
    g_running = true;
    g_dataDir = data;
}

void initClient()
{
    if (g_clientUp)
        return;
    if (mysql_library_init(0, nullptr, nullptr))
        throw Error(QStringLiteral("数据库客户端库无法初始化"));
    g_clientUp = true;
}

} // namespace

QString tmpDirFor(const QString &dataDir)
{
    return stateOf(dataDir) + QStringLiteral("/run/dbtmp");
}

QString serverRunDirFor(const QString &dataDir)
{
    return stateOf(dataDir) + QStringLiteral("/run/db");
}

QString fileDirFor(const QString &dataDir)
{
    return stateOf(dataDir) + QStringLiteral("/dbfiles");
}

QStringList serverOptions(const QString &programDir, const QString &dataDir)
{
    const QString b = withoutTrailingSlash(programDir);
    const QString data = withoutTrailingSlash(dataDir);
    const QString run = serverRunDirFor(data);
    // The installation's tuning, in its order. Options this release no longer has are
    // dropped (innodb_thread_concurrency, innodb_additional_mem_pool_size) or renamed
    // (table_cache, default-character-set, language); the connection-time "set names gbk;
    // autocommit=0" is not used: every connection talks utf8mb4 with autocommit on.
    QStringList options{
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
        QStringLiteral("--lower_case_table_names=1"),
        QStringLiteral("--plugin_dir=") + b + QStringLiteral("/plugin"),
        // Private to this program: a socket in an owner-only folder, no network, its own
        // temporary folder (temporary tables of programs sharing /tmp must not meet).
        QStringLiteral("--skip-networking"),
        QStringLiteral("--socket=") + run + QStringLiteral("/mariadbd.sock"),
        QStringLiteral("--pid-file=") + run + QStringLiteral("/mariadbd.pid"),
        QStringLiteral("--log-error=") + run + QStringLiteral("/mariadbd.log"),
        QStringLiteral("--tmpdir=") + tmpDirFor(data),
        // Client SQL cannot read or write the machine's files (LOAD_FILE, INTO OUTFILE, LOAD
        // DATA): only this folder of the state folder is open to it, and the client side of
        // LOAD DATA LOCAL is off.
        QStringLiteral("--secure-file-priv=") + fileDirFor(data),
        QStringLiteral("--local-infile=0"),
    };
    // The server refuses to run as root unless told that this is meant.
    if (geteuid() == 0)
        options << QStringLiteral("--user=root");
    return options;
}

bool EmbeddedServer::start(const QString &programDir, const QString &dataDir, const Installer &install)
{
    const QString data = withoutTrailingSlash(QDir(dataDir).absolutePath());
    const QString program = withoutTrailingSlash(programDir);
    QMutexLocker lock(&g_mutex);
    if (g_running) {
        if (data == g_dataDir)
            return false;
        throw Error(QStringLiteral("数据库服务器已在另一数据目录运行: ") + g_dataDir);
    }
    initClient();

    QDir dir(data);
    if (!dir.exists())
        makePrivateDir(data);
    const bool installed = QFile::exists(data + QLatin1Char('/') + QLatin1String(InstalledMarker));
    if (!installed && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        throw Error(QStringLiteral("数据目录不完整 (首次安装未完成), 请清空后重试: ") + data);

    const QString runDir = serverRunDirFor(data);
    makePrivateDir(QFileInfo(runDir).absolutePath()); // run/, as the program keeps it
    makePrivateDir(runDir);
    makePrivateDir(tmpDirFor(data));
    makePrivateDir(fileDirFor(data));
    const QString socket = runDir + QStringLiteral("/mariadbd.sock");
    if (socket.toLocal8Bit().size() >= qsizetype(sizeof(sockaddr_un::sun_path)))
        throw Error(QStringLiteral("状态目录的路径太长, 数据库服务器的套接字放不下: ") + socket);
    stopLeftover(runDir, data);

    if (installed) {
        launch(program, data);
        return false;
    }

    // First start: the folder was empty, so whatever fails leaves it empty again.
    try {
        bootstrap(program, data, runDir, runDir + QStringLiteral("/mariadbd.log"));
        launch(program, data);
        lock.unlock(); // connections register themselves
        {
            Connection c{QString()};
            c.run(QStringLiteral("USE mysql"));
            if (install)
                install(c);
        }
        lock.relock();
        // On the disk before the start counts as done: after a power cut a folder without
        // the marker would be refused as half installed.
        QFile marker(data + QLatin1Char('/') + QLatin1String(InstalledMarker));
        if (!marker.open(QIODevice::WriteOnly) || marker.write("1\n") != 2 || !marker.flush() || ::fsync(marker.handle()) != 0)
            throw Error(QStringLiteral("无法写入数据目录: ") + marker.fileName());
        marker.close();
        const int folder = ::open(data.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    } catch (...) {
        if (!lock.isLocked())
            lock.relock();
        while (g_connections > 0)
            g_allClosed.wait(&g_mutex);
        if (g_running) {
            endProcess(g_pid);
            g_running = false;
            g_pid = -1;
        }
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        throw;
    }
    return true;
}

void EmbeddedServer::ensureClientLibrary()
{
    QMutexLocker lock(&g_mutex);
    initClient();
}

void EmbeddedServer::stop()
{
    QMutexLocker lock(&g_mutex);
    while (g_connections > 0)
        g_allClosed.wait(&g_mutex);
    if (!g_running)
        return;
    g_running = false;
    endProcess(g_pid);
    g_pid = -1;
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

QString EmbeddedServer::socketPath()
{
    QMutexLocker lock(&g_mutex);
    return g_dataDir.isEmpty() ? QString() : serverRunDirFor(g_dataDir) + QStringLiteral("/mariadbd.sock");
}

QString EmbeddedServer::logFile()
{
    QMutexLocker lock(&g_mutex);
    return g_dataDir.isEmpty() ? QString() : serverRunDirFor(g_dataDir) + QStringLiteral("/mariadbd.log");
}

qint64 EmbeddedServer::processId()
{
    QMutexLocker lock(&g_mutex);
    return g_running ? qint64(g_pid) : -1;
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
