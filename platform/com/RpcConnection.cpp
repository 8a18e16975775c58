#include "RpcConnection.h"

#include "Activation.h"
#include "CborVariant.h"
#include "Error.h"
#include "Frame.h"

#include <QCborMap>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

#include <climits>
#include <poll.h>
#include <optional>

namespace folioman::com {

RpcConnection::RpcConnection(QString progId) : m_progId(std::move(progId)) {}

RpcConnection::~RpcConnection() = default;

bool RpcConnection::isOpen() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

bool RpcConnection::tryConnect(const QString &path, int timeoutMs)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(path);
    if (!socket->waitForConnected(timeoutMs))
        return false;
    m_socket = std::move(socket);
    m_reader = std::make_unique<FrameReader>();
    return true;
}

void RpcConnection::connectTo(const QString &socketPath, int timeoutMs)
{
    close();
    if (!tryConnect(socketPath, timeoutMs))
        throw Error(QStringLiteral("服务器没有应答: %1").arg(socketPath));
}

void RpcConnection::open()
{
    if (isOpen())
        return;
    close();
    const QString path = serverSocketPath(m_progId);
    if (tryConnect(path, 2000))
        return;
    startLocalServer(m_progId);
    QDeadlineTimer deadline(m_activationTimeout);
    while (!deadline.hasExpired()) {
        if (tryConnect(path, 500))
            return;
        QThread::msleep(20);
    }
    throw Error(QStringLiteral("服务器 %1 已启动, 但没有应答").arg(m_progId));
}

void RpcConnection::close()
{
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
    m_reader.reset();
}

void RpcConnection::fail(const QString &text)
{
    close();
    throw Error(text);
}

qint64 RpcConnection::send(const QString &method, const QCborArray &args, const QDeadlineTimer &deadline, bool parts)
{
    if (!isOpen())
        throw Error(QStringLiteral("未连接到%1").arg(m_progId.isEmpty() ? QStringLiteral("服务器") : QStringLiteral("服务器 ") + m_progId));
    const qint64 id = m_nextId++;
    QCborMap request;
    request.insert(QLatin1String("id"), id);
    request.insert(QLatin1String("call"), method);
    request.insert(QLatin1String("args"), args);
    if (parts)
        request.insert(QLatin1String("parts"), true);
    const QByteArray frame = encodeFrame(request);
    // The server would close the connection for it: refused here, and the connection stays.
    if (frame.size() - 4 > kMaxRequestSize)
        throw Error(QStringLiteral("调用 %1 的数据过大 (%2 字节, 最多 %3 字节)")
                        .arg(method)
                        .arg(frame.size() - 4)
                        .arg(kMaxRequestSize));

    if (m_socket->write(frame) != frame.size())
        fail(QStringLiteral("与服务器的连接已断开"));
    // What the socket takes at once goes now; waiting for it to become writable first would
    // cost a poll for every call.
    m_socket->flush();
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(int(qMin<qint64>(deadline.remainingTime(), INT_MAX))) &&
            m_socket->bytesToWrite() > 0) {
            if (m_socket->state() != QLocalSocket::ConnectedState)
                fail(QStringLiteral("与服务器的连接已断开"));
            if (deadline.hasExpired())
                fail(QStringLiteral("服务器未能及时接收调用 %1").arg(method));
        }
    }
    return id;
}

void RpcConnection::await(const QString &method, QDeadlineTimer &deadline, const std::function<bool()> &arrived)
{
    for (;;) {
        try {
            m_reader->readFrom(m_socket.get());
            if (arrived())
                return;
        } catch (const Error &e) {
            fail(QStringLiteral("无法读取服务器的应答: %1").arg(e.text()));
        }
        if (m_socket->state() != QLocalSocket::ConnectedState)
            fail(QStringLiteral("调用 %1 时与服务器的连接已断开").arg(method));
        if (deadline.hasExpired())
            fail(QStringLiteral("调用 %1 在 %2 毫秒内没有应答").arg(method).arg(m_callTimeout));
        const qint64 wait = deadline.isForever() ? -1 : qMax<qint64>(deadline.remainingTime(), 1);
        // A short call answers within microseconds; looking for the answer a little while
        // before sleeping saves the waking of this thread, which costs more than the call.
        const QDeadlineTimer spin(std::chrono::microseconds(60));
        pollfd p{int(m_socket->socketDescriptor()), POLLIN, 0};
        while (!spin.hasExpired() && ::poll(&p, 1, 0) == 0) {
        }
        m_socket->waitForReadyRead(int(qMin<qint64>(wait, INT_MAX)));
    }
}

QDeadlineTimer RpcConnection::callDeadline() const
{
    return m_callTimeout > 0 ? QDeadlineTimer(m_callTimeout) : QDeadlineTimer(QDeadlineTimer::Forever);
}

namespace {

[[noreturn]] void unaskedPart()
{
    throw Error(QStringLiteral("Malformed frame: a part of an answer that was not asked for in parts"));
}

} // namespace

QCborValue RpcConnection::call(const QString &method, const QCborArray &args, QCborArray *out)
{
    QDeadlineTimer deadline = callDeadline();
    const qint64 id = send(method, args, deadline);
    std::optional<QCborMap> reply;
    await(method, deadline, [&] {
        QByteArrayView body;
        while (!reply && m_reader->next(body)) {
            QCborMap map = decodeFrameBody(body);
            if (map.value(QLatin1String("id")).toInteger(-1) != id)
                continue; // the late answer of a call that timed out: dropped
            if (map.contains(QLatin1String("part")) || map.contains(QLatin1String("discard")))
                unaskedPart();
            reply = std::move(map);
        }
        return reply.has_value();
    });
    const QCborValue error = reply->value(QLatin1String("error"));
    if (!error.isUndefined())
        throw Error(error.toString());
    if (out)
        *out = reply->value(QLatin1String("out")).toArray();
    return reply->value(QLatin1String("result"));
}

bool RpcConnection::takeRawReply(qint64 id, std::optional<RawReply> &reply, const std::function<bool(RawReply &)> &onPart)
{
    QByteArray body;
    while (!reply && m_reader->take(body)) {
        RawReply r = decodeRawReply(std::move(body));
        if (r.id.toInteger(-1) != id)
            continue;
        if (!r.hasPart && r.discard.isUndefined()) {
            reply = std::move(r);
            break;
        }
        if (!onPart)
            unaskedPart();
        if (!r.error.isUndefined() || !r.result.isEmpty() || (r.hasPart && !r.discard.isUndefined()))
            throw Error(QStringLiteral("Malformed frame: a part or discard frame that holds more"));
        if (!r.hasPart && !r.discard.isTrue())
            throw Error(QStringLiteral("Malformed frame: discard is not true"));
        if (!onPart(r))
            return true;
    }
    return reply.has_value();
}

QByteArray RpcConnection::rawResult(RawReply &reply, QCborArray *out)
{
    if (!reply.error.isUndefined())
        throw Error(reply.error.toString());
    if (out)
        *out = reply.out.toArray();
    if (reply.result.isEmpty()) // no result at all: what call() answers then, encoded
        return QCborValue().toCbor();
    return std::move(reply.result);
}

QByteArray RpcConnection::callRaw(const QString &method, const QCborArray &args, QCborArray *out)
{
    QDeadlineTimer deadline = callDeadline();
    const qint64 id = send(method, args, deadline);
    std::optional<RawReply> reply;
    await(method, deadline, [&] { return takeRawReply(id, reply, {}); });
    return rawResult(*reply, out);
}

QByteArray RpcConnection::callParts(const QString &method, const QCborArray &args,
                                    const std::function<void(QByteArray part)> &onPart,
                                    const std::function<void()> &onDiscard, QCborArray *out)
{
    QDeadlineTimer deadline = callDeadline();
    const qint64 id = send(method, args, deadline, true);
    std::optional<RawReply> reply;
    std::exception_ptr handlerFailed;
    await(method, deadline, [&] {
        return takeRawReply(id, reply, [&](RawReply &frame) {
            // A part shows that the server is at work on the call: its limit starts again.
            deadline = callDeadline();
            try {
                if (frame.hasPart)
                    onPart(std::move(frame.part));
                else
                    onDiscard();
            } catch (...) {
                handlerFailed = std::current_exception();
                return false;
            }
            return true;
        });
    });
    if (handlerFailed) {
        close(); // the rest of this answer is still on its way: the connection cannot go on
        std::rethrow_exception(handlerFailed);
    }
    return rawResult(*reply, out);
}

QVariant RpcConnection::invoke(const QString &method, const QVariantList &args, QVariantList *out)
{
    QCborArray cborArgs;
    for (const QVariant &a : args)
        cborArgs.append(toCbor(a));
    QCborArray cborOut;
    const QVariant result = fromCbor(call(method, cborArgs, out ? &cborOut : nullptr));
    if (out) {
        out->clear();
        for (const QCborValue &v : cborOut)
            out->append(fromCbor(v));
    }
    return result;
}

} // namespace folioman::com
