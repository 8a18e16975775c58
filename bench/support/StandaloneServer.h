#pragma once
// A MariaDB server of its own for the benchmarks' bare comparisons: the system's mariadbd on a
// fresh data folder and a private socket (no network), with the InnoDB settings the program's
// own server runs with. Started by the constructor, ended (and waited for) by the destructor.
#include "Error.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <mysql.h>

namespace folioman::bench {

class StandaloneServer
{
public:
    StandaloneServer()
    {
        if (!m_dir.isValid())
            throw Error(QStringLiteral("no temporary folder for the standalone server"));
        const QString data = m_dir.path() + QStringLiteral("/data");
        QProcess install;
        install.start(QStringLiteral("mariadb-install-db"),
                      {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                       QStringLiteral("--auth-root-authentication-method=normal"), QStringLiteral("--skip-test-db"),
                       QStringLiteral("--user=") + qEnvironmentVariable("USER", QStringLiteral("root"))});
        if (!install.waitForFinished(120000) || install.exitCode() != 0)
            throw Error(QStringLiteral("mariadb-install-db failed: ") + QString::fromLocal8Bit(install.readAllStandardError()));
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("/usr/sbin/mariadbd"),
                       {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                        QStringLiteral("--socket=") + socket(), QStringLiteral("--skip-networking"),
                        QStringLiteral("--pid-file=") + m_dir.path() + QStringLiteral("/mariadbd.pid"),
                        QStringLiteral("--log-error=") + m_dir.path() + QStringLiteral("/mariadbd.log"),
                        QStringLiteral("--user=") + qEnvironmentVariable("USER", QStringLiteral("root")),
                        QStringLiteral("--character-set-server=utf8mb4"), QStringLiteral("--collation-server=utf8mb4_general_ci"),
                        QStringLiteral("--innodb_buffer_pool_size=17M"), QStringLiteral("--innodb_log_buffer_size=2M"),
                        QStringLiteral("--innodb_file_per_table=1"), QStringLiteral("--query_cache_size=0"),
                        QStringLiteral("--tmp_table_size=9M"), QStringLiteral("--table_open_cache=256"),
                        QStringLiteral("--lower_case_table_names=1")});
        if (!m_server.waitForStarted(10000))
            throw Error(QStringLiteral("mariadbd does not start"));
        for (int i = 0; i < 600; ++i) {
            if (MYSQL *c = tryConnect()) {
                mysql_close(c);
                return;
            }
            if (m_server.state() == QProcess::NotRunning)
                break;
            QThread::msleep(100);
        }
        throw Error(QStringLiteral("mariadbd does not answer on ") + socket());
    }
    ~StandaloneServer()
    {
        if (MYSQL *c = tryConnect()) {
            mysql_query(c, "SHUTDOWN");
            mysql_close(c);
        }
        if (!m_server.waitForFinished(60000)) {
            m_server.kill(); // our own child, by its handle
            m_server.waitForFinished(10000);
        }
    }
    StandaloneServer(const StandaloneServer &) = delete;
    StandaloneServer &operator=(const StandaloneServer &) = delete;

    QString socket() const { return m_dir.path() + QStringLiteral("/mariadbd.sock"); }
    qint64 processId() const { return m_server.processId(); }

    // A connection as root on the private socket; throws when the server refuses it.
    MYSQL *connect(const char *database = nullptr) const
    {
        MYSQL *c = tryConnect(database);
        if (!c)
            throw Error(QStringLiteral("cannot connect to the standalone server"));
        return c;
    }

private:
    MYSQL *tryConnect(const char *database = nullptr) const
    {
        MYSQL *c = mysql_init(nullptr);
        mysql_options(c, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        const QByteArray s = socket().toLocal8Bit();
        if (mysql_real_connect(c, nullptr, "root", nullptr, database, 0, s.constData(), 0))
            return c;
        mysql_close(c);
        return nullptr;
    }

    QTemporaryDir m_dir;
    QProcess m_server;
};

} // namespace folioman::bench
