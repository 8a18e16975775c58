#include "RpcServer.h"

#include "Activation.h"
#include "CborVariant.h"
#include "Dispatch.h"
#include "Error.h"
#include "Frame.h"

#include <QCborArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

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

// One client: its socket, its object and the thread both live on.
class RpcServer::Connection : public QThread
{
public:
    Connection(quintptr descriptor, Factory factory)
        : m_descriptor(descriptor), m_factory(std::move(factory))
    {
    }

protected:
    void run() override
    {
        QLocalSocket socket;
        if (!socket.setSocketDescriptor(m_descriptor))
            return;
        std::unique_ptr<QObject> object;
        QString creationError;
        try {
            object = m_factory();
            if (!object)
                creationError = QStringLiteral("The server could not create its object");
        } catch (...) {
            creationError = failureText(std::current_exception());
        }

        FrameReader reader;
        auto serve = [&] {
            try {
                reader.readFrom(&socket);
                QByteArrayView body;
                while (socket.state() == QLocalSocket::ConnectedState && reader.next(body)) {
                    const QByteArray reply =
                        answer(decodeFrameBody(body), object.get(), creationError);
                    socket.write(reply);
                }
                socket.flush();
            } catch (const Error &) {
                // A frame that breaks the protocol ends this client's connection only.
                socket.abort();
            }
        };
        QObject::connect(&socket, &QLocalSocket::readyRead, &socket, serve);
        QObject::connect(&socket, &QLocalSocket::disconnected, &socket, [this] { quit(); });
        serve();
        if (socket.state() == QLocalSocket::ConnectedState)
            exec();
        object.reset(); // released on its own thread
    }

private:
    static QByteArray answer(const QCborMap &request, QObject *object, const QString &creationError)
    {
        const QCborValue id = request.value(QLatin1String("id"));
        const QCborValue call = request.value(QLatin1String("call"));
        const QCborValue args = request.value(QLatin1String("args"));
        if (!id.isInteger() || !call.isString() || !(args.isArray() || args.isUndefined()))
            throw Error(QStringLiteral("Malformed request"));

        QCborMap reply;
        reply.insert(QLatin1String("id"), id);
        try {
            if (!object)
                throw Error(creationError);
            QVariantList out;
            const QVariant result =
                invokeMethod(object, call.toString(), argumentsOf(args.toArray()), &out);
            QCborArray outArray;
            for (const QVariant &v : out)
                outArray.append(toCbor(v));
            reply.insert(QLatin1String("result"), toCbor(result));
            reply.insert(QLatin1String("out"), outArray);
            return encodeFrame(reply);
        } catch (...) {
            QCborMap failed;
            failed.insert(QLatin1String("id"), id);
            failed.insert(QLatin1String("error"), failureText(std::current_exception()));
            return encodeFrame(failed);
        }
    }

    quintptr m_descriptor;
    Factory m_factory;
};

RpcServer::RpcServer(QString progId, Factory factory, QObject *parent)
    : QObject(parent), m_progId(std::move(progId)), m_factory(std::move(factory))
{
}

RpcServer::~RpcServer()
{
    close();
    for (Connection *c : std::as_const(m_connections)) {
        c->quit();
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
    auto *connection = new Connection(descriptor, m_factory);
    m_connections.append(connection);
    connect(connection, &QThread::finished, this, [this, connection] { connectionFinished(connection); },
            Qt::QueuedConnection);
    ++m_objects;
    ++m_objectsCreated;
    connection->start();
    emit objectCreated(m_objects);
}

void RpcServer::connectionFinished(Connection *connection)
{
    if (!m_connections.removeOne(connection))
        return;
    connection->wait();
    delete connection;
    --m_objects;
    emit objectReleased(m_objects);
    if (m_objects == 0)
        emit lastObjectReleased();
}

} // namespace folioman::com
