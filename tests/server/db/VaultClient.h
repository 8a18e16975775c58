#pragma once
// A client of the real vaultkeeper for the tests of the database behind it: activated through
// the registry substitute of this run's state folder, logged on as the first administrator.
#include "DM.h"
#include "Error.h"
#include "PacketCodec.h"
#include "RpcConnection.h"
#include "SingleInstance.h"
#include "VaultServer.h"

#include <QCborArray>
#include <QFile>
#include <QLockFile>

#include <csignal>
#include <memory>

namespace folioman::test {

// No such process any more, not even a zombie (whose pid still holds locks that name it).
inline bool gone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0;
}

// Running, not only a zombie that nobody reaped yet.
inline bool alive(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

inline qint64 vaultkeeperPid()
{
    QLockFile lock(win::SingleInstance(QString::fromLatin1(server::InstanceMutex)).lockFileName());
    qint64 pid = 0;
    QString host, app;
    return lock.getLockInfo(&pid, &host, &app) && alive(pid) ? pid : 0;
}

inline std::unique_ptr<com::RpcConnection> logOn(const QString &id)
{
    auto c = std::make_unique<com::RpcConnection>(QString::fromLatin1(server::DmProgId));
    c->setActivationTimeout(120000);
    c->open();
    QCborArray out;
    if (c->call("Login", {id, "admin", "908172"}, &out).toInteger() != 1)
        throw Error("Login refused");
    return c;
}

inline qint64 scalar(com::RpcConnection &c, const QString &sql)
{
    return data::decodePacket(c.call("QuerySQL", {"folioman", sql})).rows.value(0).value(0).toLongLong();
}

inline qint64 exec(com::RpcConnection &c, const QString &sql)
{
    return c.call("ExecutSQL", {"folioman", sql}).toInteger();
}

} // namespace folioman::test
