#include "RpcClientData.h"

#include "Activation.h"
#include "Error.h"
#include "PacketCodec.h"
#include "Paths.h"
#include "RpcConnection.h"

#include <QCborArray>
#include <QProcess>

using namespace folioman::kit;
using namespace folioman::client;

namespace folioman::test {

RpcClientData::RpcClientData(const QString &user, const QString &password)
{
    // Registered once; a second /regserver while the server runs would be a second instance.
    if (com::classIdOfProgId(QStringLiteral("vaultkeeper.DM")).isEmpty()
        && QProcess::execute(win::programPath(QStringLiteral("vaultkeeper")), {QStringLiteral("/regserver")}) != 0)
        throw Error(QStringLiteral("vaultkeeper /regserver failed"));
    m_rpc = std::make_unique<com::RpcConnection>(QStringLiteral("vaultkeeper.DM"));
    m_rpc->setActivationTimeout(90000); // the first start bootstraps the database
    m_rpc->open();
    QCborArray out;
    const QCborValue r = m_rpc->call(QStringLiteral("Login"), {QStringLiteral("tst"), user, password}, &out);
    if (r.toInteger() != 1)
        throw Error(QStringLiteral("logon refused"));
    m_sob = out.at(0).toString();
    m_userRecord = out.at(1).toByteArray();
}

RpcClientData::~RpcClientData()
{
    if (m_rpc)
        m_rpc->close();
}

data::DataPacket RpcClientData::QueryData(const QString &sql)
{
    return data::packetFromBytes(m_rpc->callRaw(QStringLiteral("QuerySQL"), {m_sob, sql}));
}

int RpcClientData::ExecCommand(const QString &sql, int &errorCode)
{
    commands << sql;
    try {
        return int(m_rpc->call(QStringLiteral("ExecutSQL"), {m_sob, sql}).toInteger());
    } catch (const Error &e) {
        // The server's text starts with the MySQL error number.
        errorCode = e.text().section(QLatin1Char(','), 0, 0).trimmed().toInt();
        return 0;
    }
}

IClientData::PacketSource RpcClientData::OpenProvider(const QString &sql)
{
    auto first = std::make_shared<bool>(true);
    return [this, sql, first](int count) {
        // The first request resets the provider on the command text; the others go on.
        const int options = *first ? 2 : 0;
        const QString text = *first ? sql : QString();
        *first = false;
        data::DataPacket p = data::decodePacket(
            m_rpc->call(QStringLiteral("AS_GetRecords"), {QStringLiteral("dsFetchData"), count, 0, options, text}));
        packetSizes << int(p.rows.size());
        return p;
    };
}

QVariant RpcClientData::value(const QString &sql)
{
    const auto p = QueryData(sql);
    return p.rows.isEmpty() ? QVariant() : p.rows.first().value(0);
}

} // namespace folioman::test
