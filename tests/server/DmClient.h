#pragma once
// A plain RPC client of the real vaultkeeper of this run's state folder, as the server tests
// drive it: activated through the registration, and the error text of calls that must fail.
#include "DM.h"
#include "Error.h"
#include "RpcConnection.h"

#include <QCborArray>
#include <QString>

#include <memory>

namespace folioman::test {

inline std::unique_ptr<com::RpcConnection> connectClient()
{
    auto c = std::make_unique<com::RpcConnection>(QString::fromLatin1(server::DmProgId));
    c->setActivationTimeout(90000); // the first start bootstraps the database
    c->open();
    return c;
}

// The error text of a call that must fail; "" when it did not fail.
inline QString failureOf(com::RpcConnection &c, const QString &method, const QCborArray &args)
{
    try {
        c.call(method, args);
    } catch (const Error &e) {
        return e.text();
    }
    return QString();
}

} // namespace folioman::test
