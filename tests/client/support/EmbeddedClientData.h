#pragma once
// IClientData over a connection to the embedded server of the test process: the same SQL the
// screens send over the RPC reaches a real database. Every statement is recorded, so a test
// can show what a save sent.
#include "ClientData.h"
#include "Connection.h"

#include <QStringList>

#include <memory>

using namespace folioman::kit;
using namespace folioman::client;

namespace folioman::test {

class EmbeddedClientData : public IClientData
{
public:
    // Starts the embedded server on <state>/data (once per process) and opens a connection to
    // the database name, created empty when missing.
    explicit EmbeddedClientData(const QString &database = QStringLiteral("folioman"));
    ~EmbeddedClientData() override;

    data::DataPacket QueryData(const QString &sql) override;
    int ExecCommand(const QString &sql, int &errorCode) override;
    // The whole result is kept by a provider and handed out packet by packet, as the server does.
    PacketSource OpenProvider(const QString &sql) override;
    QList<int> packetSizes; // rows of every packet handed out

    mysql::Connection &connection() { return *m_connection; }
    QStringList queries;    // every QueryData statement, in order
    QStringList commands;   // every ExecCommand batch, in order

    // The one value of a SELECT (first row, first column).
    QVariant value(const QString &sql);

    static void stopServer();

private:
    std::unique_ptr<mysql::Connection> m_connection;
};

} // namespace folioman::test
