// Starts the folioman database in the state folder of FOLIOMAN_HOME, optionally writes one
// log row, prints what it found and stops the database again.
#include "Connection.h"
#include "Database.h"
#include "Error.h"

#include <QCoreApplication>

#include <cstdio>

using namespace folioman;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        const bool installed = db::startDatabase();
        {
            auto c = mysql::openConnection();
            if (app.arguments().contains(QStringLiteral("write")))
                c->execute(QStringLiteral("INSERT INTO dbloginlog (id, user, eventlog, sobook) VALUES ('starter', 'admin', '登录', 'folioman')"));
            const auto p = c->query(QStringLiteral("SELECT count(*) FROM dbloginlog WHERE id = 'starter'"));
            std::printf("installed=%d rows=%lld\n", installed ? 1 : 0, p.rows.at(0).at(0).toLongLong());
        }
        db::stopDatabase();
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
