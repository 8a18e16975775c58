#include "Database.h"

#include "Connection.h"
#include "EmbeddedServer.h"
#include "Error.h"
#include "Password.h"
#include "Paths.h"
#include "Settings.h"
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
}

bool startDatabase()
{
    const mysql::ServerAddress address = mysql::ServerAddress::fromSettings();
    if (address.isEmbedded())
        return mysql::EmbeddedServer::start(win::programDir(), win::statePath(QStringLiteral("data")), installDatabase);

    Connection c(QString(), address);
    const auto found = c.query(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ")
                               + c.quote(QString::fromLatin1(DatabaseName)));
    if (!found.rows.isEmpty())
        return false;
    installDatabase(c);
    return true;
}

void stopDatabase()
{
    mysql::EmbeddedServer::stop();
}

} // namespace folioman::db
