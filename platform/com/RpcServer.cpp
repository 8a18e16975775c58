#include "RpcServer.h"

#include "Activation.h"
#include "CborVariant.h"
#include "Dispatch.h"
#include "Error.h"
#include "Frame.h"
#include "ReplyParts.h"
#include "Settings.h"

#include <QCborArray>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace folioman::com {

class RpcServer::Listener : public QLocalServer
{
public:
    explicit Listener(RpcServer *owner) : QLocalServer(owner), m_owner(owner) {}

protected:
    void incomingConnection(quintptr descriptor) override { m_owner->startConnection(descriptor); }

private:
    RpcServer *m_owner;
};

namespace {

// A reply at least this big leaves megabytes free in the heap once it has gone out: they go
// back to the system then, or a server that once answered a big query stays that big.
constexpr qint64 kTrimAfterReply = 8 * 1024 * 1024;
void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Error &e) {
        return e.text();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown failure in the server");
    }
}

// While a call sends its answer in parts, the kernel holds this much of the connection's output
// (where the system allows that much): a part goes to the kernel whole before the call reads
// on, and the bigger the kernel's buffer, the further the call may run ahead of its client.
constexpr int kPartSendBuffer = 4 * 1024 * 1024;

// Writes what the kernel takes of the pieces (from byte `at` of the first) without waiting, in
// one system call for all of them; answers how many bytes it took: 0 when it takes none now,
// -1 when the connection has failed.
qint64 sendNow(qintptr fd, const QByteArrayList &pieces, qsizetype at)
{
    if (fd < 0)
        return -1;
    if (pieces.isEmpty())
        return 0;
    constexpr qsizetype kMaxGather = 64;
    iovec parts[kMaxGather];
    msghdr message{};
    message.msg_iov = parts;
    for (qsizetype i = 0; i < pieces.size() && i < kMaxGather; ++i) {
        const qsizetype skip = i == 0 ? at : 0;
        parts[i].iov_base = const_cast<char *>(pieces.at(i).constData() + skip);
        parts[i].iov_len = size_t(pieces.at(i).size() - skip);
        ++message.msg_iovlen;
    }
    for (;;) {
        const ssize_t n = ::sendmsg(int(fd), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0)
            return n;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

QVariantList argumentsOf(const QCborArray &args)
{
    QVariantList list;
    list.reserve(args.size());
    for (const QCborValue &a : args) {
        // Arrays and maps stay CBOR until a parameter asks for something else: a packet
        // handed to a QCborValue parameter is never converted.
        if (a.isArray() || a.isMap())
            list.append(QVariant::fromValue(a));
        else
            list.append(fromCbor(a));
    }
    return list;
}

} // namespace

// One client: its socket, its object and the thread both live on. The thread serves the
// socket's descriptor itself (poll, recv, sendmsg) and runs no event loop: a call costs its
// system calls and nothing else.
class RpcServer::Connection : public QThread
{
public:
    Connection(quintptr descriptor, RpcServer *server)
        : m_descriptor(int(descriptor)), m_server(server), m_factory(server->m_factory),
          m_readDeadlineMs(server->m_readDeadlineMs), m_maxUnsent(server->m_maxUnsentBytes),
          m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }
    ~Connection() override
    {
        if (m_wake >= 0)
            ::close(m_wake);
    }

    // Whether this connection came to have an object (set on its thread before the server
    // hears of the object; read by the server after the thread has ended).
    bool hadObject() const { return m_hadObject; }

    // Ends the connection once the call it runs (if any) has returned; any thread.
    void stop()
    {
        const quint64 one = 1;
        if (m_wake < 0 || ::write(m_wake, &one, sizeof one) < 0)
            m_stopWithoutWake = true; // seen at the next turn of the loop
    }

protected:
    void run() override
    {
        const int fd = m_descriptor;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        FrameReader reader(kMaxRequestSize);
        // A frame that has begun must be complete within the read deadline; a connection
        // between frames may stay idle as long as it likes.
        QDeadlineTimer frameDeadline(QDeadlineTimer::Forever);
        bool bigReply = false; // sent, its memory not yet given back
        bool peerClosed = false;
        try {
            for (;;) {
                // Every complete request is answered, as long as the client takes its replies:
                // while more than the bound waits unsent, none is read.
                QByteArrayView body;
                while (!m_gone && unsent() <= m_maxUnsent && reader.next(body)) {
                    // This frame came within its time; the next one has a time of its own.
                    frameDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
                    m_partBytes = 0;
                    qint64 replySize = 0;
                    for (QByteArray &piece : answer(decodeRequestBody(body))) {
                        replySize += piece.size();
                        m_pending.append(std::move(piece));
                    }
                    m_pendingBytes += replySize;
                    bigReply = bigReply || replySize + m_partBytes >= kTrimAfterReply;
                    pump();
                }
                if (bigReply && unsent() == 0) {
                    bigReply = false;
                    returnFreedMemory();
                }
                if (m_gone || peerClosed || m_stopWithoutWake)
                    break;
                const bool paused = unsent() > m_maxUnsent;
                // Only a frame still arriving runs against the deadline; while paused, it is
                // the client's unread replies that hold things up, and the deadline starts
                // again once they have gone.
                if (paused || !reader.inFrame())
                    frameDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
                else if (frameDeadline.isForever())
                    frameDeadline = QDeadlineTimer(m_readDeadlineMs);
                pollfd wait[2] = {{fd, short((paused ? 0 : POLLIN) | (m_pending.isEmpty() ? 0 : POLLOUT)), 0},
                                  {m_wake, POLLIN, 0}};
                const int ms = frameDeadline.isForever() ? -1 : int(std::max<qint64>(frameDeadline.remainingTime(), 0));
                const int ready = ::poll(wait, m_wake >= 0 ? 2 : 1, ms);
                if (ready < 0 && errno != EINTR)
                    break;
                if (ready > 0 && (wait[1].revents & POLLIN))
                    break; // the server is closing
                if (ready == 0 && frameDeadline.hasExpired())
                    break;
                const short got = ready > 0 ? wait[0].revents : short(0);
                if (got & POLLOUT)
                    pump();
                if (got & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
                    // A client that went while its replies wait has nothing more to say; one
                    // that closed after its requests gets them run (the answers are dropped).
                    if (paused || reader.readFrom(fd) < 0)
                        peerClosed = true;
                }
            }
        } catch (const Error &) {
            // A frame that breaks the protocol ends this client's connection only.
        }
        ::close(fd);
        m_pending.clear();
        m_pendingBytes = 0;
        m_object.reset(); // released on its own thread
    }

private:
    class Parts;

    qint64 unsent() const { return m_pendingBytes; }

    // n bytes of the pending pieces have been handed on: a piece goes (and its memory with it)
    // as soon as it is through.
    void consumed(qint64 n)
    {
        m_pendingBytes -= n;
        while (!m_pending.isEmpty()) {
            const qint64 k = std::min<qint64>(n, m_pending.front().size() - m_pendingAt);
            m_pendingAt += k;
            n -= k;
            if (m_pendingAt < m_pending.front().size())
                break;
            m_pending.removeFirst();
            m_pendingAt = 0;
        }
    }

    // Hands the kernel what it takes of the pending pieces now, all of them in as few calls as
    // it takes them. A connection that has failed drops them.
    void pump()
    {
        while (!m_pending.isEmpty()) {
            const qint64 n = sendNow(m_descriptor, m_pending, m_pendingAt);
            if (n < 0) {
                m_gone = true;
                m_pending.clear();
                m_pendingAt = 0;
                m_pendingBytes = 0;
                return;
            }
            if (n == 0)
                return;
            consumed(n);
        }
    }

    [[noreturn]] static void partsFailed() { throw Error(QStringLiteral("与客户端的连接已断开")); }

    // Sends a frame of a call's parts, after whatever of earlier replies still waits, and
    // returns once all of it is with the kernel: nothing else sends while the call runs, so
    // what stayed here would wait for the next part. Throws when the client has gone.
    void sendDuringCall(QByteArrayList frame)
    {
        if (m_gone)
            partsFailed();
        if (!std::exchange(m_sendBufferRaised, true)) {
            const int size = kPartSendBuffer; // the kernel keeps it at its own maximum
            ::setsockopt(m_descriptor, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        }
        for (QByteArray &piece : frame) {
            m_partBytes += piece.size();
            m_pendingBytes += piece.size();
            m_pending.append(std::move(piece));
        }
        frame.clear();
        for (;;) {
            pump();
            if (m_gone)
                partsFailed();
            if (m_pending.isEmpty())
                return;
            // A client that stops reading holds the call here, but not the server's closing.
            pollfd p[2] = {{m_descriptor, POLLOUT, 0}, {m_wake, POLLIN, 0}};
            if (::poll(p, m_wake >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
                partsFailed();
            if (p[1].revents & POLLIN) {
                m_gone = true;
                throw Error(QStringLiteral("服务器正在关闭"));
            }
            if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                m_gone = true;
                partsFailed();
            }
        }
    }

    // The object comes with the first well-formed request: a connection that never calls
    // (a server probing whether another one answers) makes none and keeps no server alive.
    QObject *object()
    {
        if (!m_hadObject) {
            m_hadObject = true;
            QMetaObject::invokeMethod(m_server, &RpcServer::objectAdded, Qt::QueuedConnection);
            try {
                m_object = m_factory();
                if (!m_object)
                    m_creationError = QStringLiteral("The server could not create its object");
            } catch (...) {
                m_creationError = failureText(std::current_exception());
            }
        }
        if (!m_object)
            throw Error(m_creationError);
        return m_object.get();
    }

    // The reply frame, in pieces to be written one after another (the parts of the answer,
    // when the request asked for them, have gone out before).
    QByteArrayList answer(const QCborMap &request);

    int m_descriptor;
    RpcServer *m_server;
    Factory m_factory;
    int m_readDeadlineMs;
    qint64 m_maxUnsent;
    std::unique_ptr<QObject> m_object;
    QString m_creationError;
    bool m_hadObject = false;

    QByteArrayList m_pending; // reply bytes not yet handed to the socket, in order
    qsizetype m_pendingAt = 0; // of m_pending.front(), the bytes already handed over
    qint64 m_pendingBytes = 0;
    qint64 m_partBytes = 0; // sent as parts of the call running
    bool m_sendBufferRaised = false;
    bool m_gone = false; // a send failed: the client has gone
    int m_wake;          // eventfd that stop() writes to
    std::atomic<bool> m_stopWithoutWake{false};
};

// The sink of a call whose request asked for its answer in parts.
class RpcServer::Connection::Parts final : public ReplyParts
{
public:
    Parts(Connection &connection, qint64 id) : m_connection(connection), m_id(id) {}

    void send(QByteArrayList packet) override
    {
        QByteArrayList frame = encodePartFrame(m_id, packet);
        packet.clear(); // the frame's pieces are then their only holders and go as they are sent
        m_connection.sendDuringCall(std::move(frame));
    }
    void discard() override { m_connection.sendDuringCall({encodeDiscardFrame(m_id)}); }

private:
    Connection &m_connection;
    qint64 m_id;
};

QByteArrayList RpcServer::Connection::answer(const QCborMap &request)
{
    const QCborValue id = request.value(QLatin1String("id"));
    const QCborValue call = request.value(QLatin1String("call"));
    const QCborValue args = request.value(QLatin1String("args"));
    if (!id.isInteger() || !call.isString() || !(args.isArray() || args.isUndefined()))
        throw Error(QStringLiteral("Malformed request"));

    try {
        QVariantList out;
        QVariant result;
        {
            // Only `"parts": true` asks for parts; any other value is as if the key were absent.
            Parts parts(*this, id.toInteger());
            const ReplyParts::Scope scope(request.value(QLatin1String("parts")).isTrue() ? &parts : nullptr);
            result = invokeMethod(object(), call.toString(), argumentsOf(args.toArray()), &out);
        }
        QCborArray outArray;
        for (const QVariant &v : out)
            outArray.append(toCbor(v));
        if (result.metaType() == QMetaType::fromType<EncodedCbor>()) {
            const EncodedCbor encoded = result.value<EncodedCbor>();
            QByteArrayList pieces{encoded.bytes};
            pieces.append(encoded.rest);
            return encodeReplyFrame(id.toInteger(), pieces, outArray);
        }
        QCborMap reply;
        reply.insert(QLatin1String("id"), id);
        reply.insert(QLatin1String("result"), toCbor(result));
        reply.insert(QLatin1String("out"), outArray);
        return {encodeFrame(reply)};
    } catch (...) {
        QCborMap failed;
        failed.insert(QLatin1String("id"), id);
        failed.insert(QLatin1String("error"), failureText(std::current_exception()));
        return {encodeFrame(failed)};
    }
}

RpcServer::RpcServer(QString progId, Factory factory, QObject *parent)
    : QObject(parent), m_progId(std::move(progId)), m_factory(std::move(factory))
{
    const int seconds = win::ReadSettingInt(QStringLiteral("Server"), QStringLiteral("RequestReadSeconds"),
                                            kDefaultReadDeadlineSeconds);
    m_readDeadlineMs = (seconds > 0 ? seconds : kDefaultReadDeadlineSeconds) * 1000;
}

RpcServer::~RpcServer()
{
    close();
    for (Connection *c : std::as_const(m_connections)) {
        c->stop();
        c->wait();
        delete c;
    }
    m_connections.clear();
}

QString RpcServer::socketPath() const
{
    return serverSocketPath(m_progId);
}

bool RpcServer::isListening() const
{
    return m_listener && m_listener->isListening();
}

void RpcServer::listen()
{
    if (isListening())
        return;
    const QString path = socketPath();
    // Two servers started at once for the same class (two clients activating together) must
    // not both see a free place and remove each other's socket.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(5000))
        throw Error(QStringLiteral("Cannot lock %1").arg(lock.fileName()));
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(1000))
            throw Error(QStringLiteral("Another server already answers for %1").arg(m_progId));
    }
    QLocalServer::removeServer(path); // a socket file left by a server that died
    delete m_listener;
    m_listener = new Listener(this);
    m_listener->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_listener->listen(path))
        throw Error(QStringLiteral("Cannot listen at %1: %2").arg(path, m_listener->errorString()));
    m_objectsCreated = 0;
}

void RpcServer::close()
{
    if (m_listener)
        m_listener->close();
}

void RpcServer::startConnection(quintptr descriptor)
{
    auto *connection = new Connection(descriptor, this);
    m_connections.append(connection);
    connect(connection, &QThread::finished, this, [this, connection] { connectionFinished(connection); },
            Qt::QueuedConnection);
    connection->start();
}

void RpcServer::objectAdded()
{
    ++m_objects;
    ++m_objectsCreated;
    emit objectCreated(m_objects);
}

void RpcServer::connectionFinished(Connection *connection)
{
    if (!m_connections.removeOne(connection))
        return;
    connection->wait();
    const bool hadObject = connection->hadObject();
    delete connection;
    if (!hadObject)
        return;
    --m_objects;
    emit objectReleased(m_objects);
    if (m_objects == 0)
        emit lastObjectReleased();
}

} // namespace folioman::com
