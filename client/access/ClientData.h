#pragma once
// What a client screen needs of the data module: one SELECT as a data packet and a batch of
// statements run in one transaction. The client data module answers these over the RPC; a
// test answers them from an embedded database.
#include "DataPacket.h"
#include "SqlText.h" // QuotedSql, SqlIdentifier: values and names in the statements

#include <QString>

#include <functional>

namespace folioman::client {

class IClientData
{
public:
    virtual ~IClientData() = default;

    // The packet of one SELECT. Throws folioman::Error with the server's text on failure.
    virtual folioman::data::DataPacket QueryData(const QString &sql) = 0;

    // Runs the statements in one transaction and answers the rows affected. A failure answers
    // 0 and sets errorCode to the server's error number (1062: duplicate key); errorCode keeps
    // its value on success.
    virtual int ExecCommand(const QString &sql, int &errorCode) = 0;

    // Opens the fetching provider on sql and answers the function that hands out its next
    // packet of count rows (an empty packet once the result is exhausted): the way a client
    // dataset fetches a long list as the user scrolls. Throws folioman::Error on failure.
    using PacketSource = std::function<folioman::data::DataPacket(int count)>;
    virtual PacketSource OpenProvider(const QString &sql) = 0;
};

} // namespace folioman::client
