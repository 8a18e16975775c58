// Does one kind of DDL on the database of FOLIOMAN_HOME, commits a row marked with a tag after
// it, and then dies without any clean-up, the way a killed server does:
//   tst_crash_worker ddl <install|category|rename|alter|restore> <tag> <kill|term|powercut>
// "kill" ends this process with SIGKILL and "term" with SIGTERM, which it does not handle (its
// database server is left to itself); "powercut" first kills the database server with SIGKILL,
// then this process.
//   tst_crash_worker check <tag>
// starts the database again, prints "rows=<n> tables=<m>" (rows with the tag, tables named
// after it) and stops it the clean way.
#include "CategoryService.h"
#include "ConsoleLog.h"
#include "Connection.h"
#include "Database.h"
#include "DatabaseDump.h"
#include "EmbeddedServer.h"
#include "Error.h"
#include "Paths.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

#include <unistd.h>

using namespace folioman;

namespace {

void doDdl(mysql::Connection &c, const QString &kind, const QString &tag)
{
    const QString table = QStringLiteral("crash_") + tag;
    if (kind == QLatin1String("category")) {
        admin::createCategory(c, db::sqlScript(QStringLiteral("template-2level.sql")), tag);
        // The category's tables are named after its number; a table of the tag's name marks it.
        c.run(QStringLiteral("CREATE TABLE %1 (row_id INT AUTO_INCREMENT PRIMARY KEY)").arg(table));
    } else if (kind == QLatin1String("rename")) {
        c.run(QStringLiteral("CREATE TABLE %1_old (row_id INT AUTO_INCREMENT PRIMARY KEY, v VARCHAR(20))").arg(table));
        c.execute(QStringLiteral("INSERT INTO %1_old (v) VALUES ('before')").arg(table));
        c.run(QStringLiteral("RENAME TABLE %1_old TO %1").arg(table));
    } else if (kind == QLatin1String("alter")) {
        c.run(QStringLiteral("CREATE TABLE %1 (row_id INT AUTO_INCREMENT PRIMARY KEY)").arg(table));
        c.run(QStringLiteral("ALTER TABLE %1 ADD COLUMN v VARCHAR(20) NOT NULL DEFAULT '', ADD INDEX ix_v (v)").arg(table));
        c.run(QStringLiteral("ALTER TABLE dbusingregist ADD COLUMN crash_extra INT NULL"));
    } else if (kind == QLatin1String("restore")) {
        c.run(QStringLiteral("CREATE TABLE %1 (row_id INT AUTO_INCREMENT PRIMARY KEY)").arg(table));
        const admin::ConsoleSession session{QStringLiteral("admin"), QStringLiteral("系统管理员")};
        const QString file = win::statePath(QStringLiteral("crash-backup.sql"));
        admin::backupDatabase(c, session, file);
        admin::restoreDatabase(c, session, file, win::statePath(QStringLiteral("crash-safety.sql")));
    } else if (kind != QLatin1String("install")) {
        throw Error(QStringLiteral("unknown kind ") + kind);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        db::startDatabase();
        auto c = mysql::openConnection();
        const QString tag = args.value(args.value(0) == QLatin1String("ddl") ? 2 : 1);
        if (args.value(0) == QLatin1String("ddl")) {
            doDdl(*c, args.value(1), tag);
            c->execute(QStringLiteral("INSERT INTO dbusingregist (LendUser) VALUES (%1)").arg(c->quote(tag)));
            std::printf("committed\n");
            std::fflush(stdout);
            if (args.value(3) == QLatin1String("powercut"))
                ::kill(pid_t(mysql::EmbeddedServer::processId()), SIGKILL);
            ::kill(::getpid(), args.value(3) == QLatin1String("term") ? SIGTERM : SIGKILL);
        }
        const qint64 rows = c->query(QStringLiteral("SELECT count(*) FROM dbusingregist WHERE LendUser = %1").arg(c->quote(tag)))
                                .rows.value(0).value(0).toLongLong();
        const qint64 tables = c->query(QStringLiteral("SELECT count(*) FROM information_schema.TABLES WHERE "
                                                      "TABLE_SCHEMA = 'folioman' AND TABLE_NAME = %1")
                                           .arg(c->quote(QStringLiteral("crash_") + tag)))
                                  .rows.value(0).value(0).toLongLong();
        c.reset();
        db::stopDatabase();
        std::printf("rows=%lld tables=%lld\n", rows, tables);
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
