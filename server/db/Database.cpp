#include "Database.h"

#include "Connection.h"
#include "EmbeddedServer.h"
#include "Error.h"
#include "Password.h"
#include "Paths.h"
#include "Settings.h"
#include "SqlError.h"
#include "SqlScript.h"

#include <QFile>

namespace folioman::db {

using mysql::Connection;

QString sqlScript(const QString &name)
{
    QFile f(QStringLiteral(":/sql/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("缺少数据库脚本: ") + name);
    return QString::fromUtf8(f.readAll());
}

void applyCategoryTemplate(Connection &c, const QString &script, const QString &name)
{
    QString text = script;
    if (!name.isEmpty()) {
        QStringList lines = script.split(QLatin1Char('\n'));
        if (lines.size() < 6 || (lines.size() == 6 && lines.last().isEmpty()))
            throw Error(QStringLiteral("List index out of bounds (6)"));
        lines.insert(6, QStringLiteral("SET @tabletitle=") + c.quote(name) + QLatin1Char(';'));
        text = lines.join(QLatin1Char('\n'));
    }
    mysql::runScript(c, text, QStringLiteral("template"));
}

namespace {

// The last step of an install: a database without it was left half-way.
const char *const InstalledComment = "folioman installed";

// Tables of earlier installs that had no primary key (a cluster that requires one refuses
// writes to them), with the statement that gives them one without changing what they hold or
// what SELECT * answers.
struct KeyFix
{
    const char *table;
    const char *statement;
};
const KeyFix KeyFixes[] = {
    {"dbloginlog", "ALTER TABLE dbloginlog ADD COLUMN log_id BIGINT NOT NULL AUTO_INCREMENT INVISIBLE PRIMARY KEY FIRST"},
    {"dbchildlist", "ALTER TABLE dbchildlist ADD PRIMARY KEY (tablename)"},
};

// Columns that later versions added to tables of earlier installs, with the statement that adds
// each (and its index) without touching the rows.
struct ColumnFix
{
    const char *table;
    const char *column;
    const char *statement;
};
const ColumnFix ColumnFixes[] = {
    // The registration being prepared belongs to an account, not to an operator's full name.
    {"dbusingregist", "accid",
     "ALTER TABLE dbusingregist ADD COLUMN accid VARCHAR(40) NOT NULL DEFAULT '', "
     "ADD KEY ix_status_accid (status, accid)"},
};

void markInstalled(Connection &c, const QString &db)
{
    c.run(QStringLiteral("ALTER DATABASE ") + Connection::identifier(db) + QStringLiteral(" COMMENT ")
          + c.quote(QString::fromLatin1(InstalledComment)));
}

} // namespace

QStringList tablesWithoutPrimaryKey(Connection &c)
{
    const auto p = c.query(QStringLiteral(
        "SELECT t.TABLE_NAME FROM information_schema.TABLES t WHERE t.TABLE_SCHEMA = DATABASE() "
        "AND t.TABLE_TYPE = 'BASE TABLE' AND NOT EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS k "
        "WHERE k.TABLE_SCHEMA = t.TABLE_SCHEMA AND k.TABLE_NAME = t.TABLE_NAME AND k.CONSTRAINT_TYPE = 'PRIMARY KEY') "
        "ORDER BY t.TABLE_NAME"));
    QStringList names;
    for (const auto &row : p.rows)
        names.append(row.value(0).toString());
    return names;
}

void addMissingPrimaryKeys(Connection &c)
{
    const QStringList missing = tablesWithoutPrimaryKey(c);
    for (const KeyFix &fix : KeyFixes)
        if (missing.contains(QLatin1String(fix.table), Qt::CaseInsensitive))
            c.run(QString::fromLatin1(fix.statement));
}

void addMissingColumns(Connection &c)
{
    for (const ColumnFix &fix : ColumnFixes) {
        const auto found = c.query(QStringLiteral("SELECT count(*) FROM information_schema.COLUMNS WHERE "
                                                  "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = %1 AND COLUMN_NAME = %2")
                                       .arg(c.quote(QString::fromLatin1(fix.table)),
                                            c.quote(QString::fromLatin1(fix.column))));
        if (found.rows.value(0).value(0).toLongLong() == 0)
            c.run(QString::fromLatin1(fix.statement));
    }
}

// An earlier install gets the procedures of this version (the script replaces each one).
void replaceProcedures(Connection &c)
{
    mysql::runScript(c, sqlScript(QStringLiteral("procedures.sql")), QStringLiteral("procedures.sql"));
}

void installDatabase(Connection &c)
{
    const QString db = QString::fromLatin1(DatabaseName);
    c.run(QStringLiteral("CREATE DATABASE ") + Connection::identifier(db)
          + QStringLiteral(" DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"));
    c.run(QStringLiteral("USE ") + Connection::identifier(db));
    for (const char *name : {"schema.sql", "procedures.sql", "content.sql"})
        mysql::runScript(c, sqlScript(QString::fromLatin1(name)), QString::fromLatin1(name));

    const QString password = win::ReadSetting(QStringLiteral("Server"), QStringLiteral("InitialPassword"),
                                              QStringLiteral("908172"));
    c.execute(QStringLiteral("INSERT INTO dboper (user_name, user_pw, user_oper, user_able, user_able2, user_able3) "
                             "VALUES ('admin', %1, %2, -1, -1, -1)")
                  .arg(c.quote(kit::hashPassword(password)), c.quote(QStringLiteral("系统管理员"))));

    applyCategoryTemplate(c, sqlScript(QStringLiteral("template-2level.sql")), QStringLiteral("传统文书档案"));
    markInstalled(c, db);
}

bool startDatabase()
{
    const mysql::ServerAddress address = mysql::ServerAddress::fromSettings();
    const QString db = QString::fromLatin1(DatabaseName);
    if (address.isEmbedded()) {
        if (mysql::EmbeddedServer::start(win::programDir(), win::statePath(QStringLiteral("data")), installDatabase))
            return true;
        Connection c(db);
        addMissingPrimaryKeys(c);
        addMissingColumns(c);
        replaceProcedures(c);
        return false;
    }

    Connection c(QString(), address);
    // A secure_file_priv that is empty or not set (NULL) lets every logged-on account read and
    // write the server's files through SQL.
    const auto files = c.query(QStringLiteral("SELECT @@secure_file_priv"));
    if (files.rows.value(0).value(0).toString().isEmpty())
        throw Error(QStringLiteral("数据库服务器的 secure_file_priv 未设置, 任何登录的帐号都能通过 SQL 读写该服务器上的文件。"
                                   "请在服务器的配置中把 secure_file_priv 设为专用的目录, 重新启动服务器后再启动本程序。"));
    const auto found = c.query(QStringLiteral("SELECT SCHEMA_COMMENT FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ")
                               + c.quote(db));
    if (found.rows.isEmpty()) {
        // A failed install removes the database it created: what it holds is only the half.
        // One that another program created meanwhile (1007) is not ours to remove.
        // On a connection of its own: the failure may have cost the install its connection.
        const auto dropHalfInstall = [&] {
            try {
                Connection(QString(), address).run(QStringLiteral("DROP DATABASE IF EXISTS ") + Connection::identifier(db));
            } catch (const Error &) {
            }
        };
        try {
            installDatabase(c);
        } catch (const mysql::SqlError &e) {
            if (e.number() != 1007)
                dropHalfInstall();
            throw;
        } catch (const Error &) {
            dropHalfInstall();
            throw;
        }
        return true;
    }
    if (found.rows.at(0).value(0).toString() != QLatin1String(InstalledComment))
        throw Error(QStringLiteral("数据库服务器上的数据库 %1 不完整 (安装未完成)。请删除它 (DROP DATABASE %1) 后重新启动,"
                                   " 本程序会重新安装; 它若是完整的旧数据库, 请执行 ALTER DATABASE %1 COMMENT '%2' 后重新启动。")
                        .arg(db, QString::fromLatin1(InstalledComment)));
    c.run(QStringLiteral("USE ") + Connection::identifier(db));
    addMissingPrimaryKeys(c);
    addMissingColumns(c);
    replaceProcedures(c);
    return false;
}

void stopDatabase()
{
    mysql::EmbeddedServer::stop();
}

} // namespace folioman::db
