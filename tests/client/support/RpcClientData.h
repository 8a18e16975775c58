#pragma once
// IClientData through the real server program: vaultkeeper is registered, activated over the
// registry substitute and logged on to as the installation's administrator. Every statement
// sent is recorded, so a test can show what a save sent to the server.
#include "ClientData.h"

#include <QStringList>

#include <memory>

using namespace folioman::kit;
using namespace folioman::client;

namespace folioman::com { class RpcConnection; }

namespace folioman::test {

class RpcClientData : public IClientData
{
public:
    RpcClientData(const QString &user = QStringLiteral("admin"), const QString &password = QStringLiteral("908172"));
    ~RpcClientData() override;

    data::DataPacket QueryData(const QString &sql) override;
    int ExecCommand(const QString &sql, int &errorCode) override;
    PacketSource OpenProvider(const QString &sql) override;

    QVariant value(const QString &sql);
    QString sob() const { return m_sob; }
    // The user record the logon answered: row_id and the three masks (little-endian at 84..99).
    QByteArray userRecord() const { return m_userRecord; }

    QStringList commands;
    QList<int> packetSizes;

private:
    std::unique_ptr<com::RpcConnection> m_rpc;
    QString m_sob;
    QByteArray m_userRecord;
};

} // namespace folioman::test
