#include "EmbeddedClientData.h"

#include "EmbeddedServer.h"
#include "Paths.h"
#include "Provider.h"
#include "SqlError.h"
#include "TestSupport.h"

using namespace folioman::kit;
using namespace folioman::client;

namespace folioman::test {

EmbeddedClientData::EmbeddedClientData(const QString &database)
{
    if (!mysql::EmbeddedServer::isRunning())
        mysql::EmbeddedServer::start(win::programDir(), stateDir() + QStringLiteral("/data"));
    {
        auto admin = mysql::openConnection(QString());
        admin->run(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + mysql::Connection::identifier(database));
    }
    m_connection = mysql::openConnection(database);
}

EmbeddedClientData::~EmbeddedClientData() = default;

data::DataPacket EmbeddedClientData::QueryData(const QString &sql)
{
    queries << sql;
    return m_connection->query(sql);
}

int EmbeddedClientData::ExecCommand(const QString &sql, int &errorCode)
{
    commands << sql;
    try {
        return int(m_connection->execute(sql));
    } catch (const mysql::SqlError &e) {
        errorCode = int(e.number());
        return 0;
    }
}

IClientData::PacketSource EmbeddedClientData::OpenProvider(const QString &sql)
{
    queries << sql;
    auto provider = std::make_shared<data::TDataSetProvider>();
    provider->setResult(m_connection->query(sql));
    return [this, provider](int count) {
        data::DataPacket p = provider->getRecords(count);
        packetSizes << int(p.rows.size());
        return p;
    };
}

QVariant EmbeddedClientData::value(const QString &sql)
{
    const auto p = m_connection->query(sql);
    return p.rows.isEmpty() ? QVariant() : p.rows.first().value(0);
}

void EmbeddedClientData::stopServer()
{
    if (mysql::EmbeddedServer::isRunning())
        mysql::EmbeddedServer::stop();
}

} // namespace folioman::test
