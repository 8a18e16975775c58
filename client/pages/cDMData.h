#pragma once
// The client data module as the data calls of the user and status pages.
#include "ClientData.h"

namespace folioman::client {

class TcDM;

class TcDMData : public IClientData
{
public:
    explicit TcDMData(TcDM &dm) : m_dm(dm) {}

    folioman::data::DataPacket QueryData(const QString &sql) override;
    int ExecCommand(const QString &sql, int &errorCode) override;
    // The server's provider dsFetchData: the first request opens it on sql.
    PacketSource OpenProvider(const QString &sql) override;

private:
    TcDM &m_dm;
};

} // namespace folioman::client
