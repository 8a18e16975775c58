#include "SingleInstance.h"

#include "Paths.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

namespace folioman::win {

// A request is a 4-byte big-endian length and that many bytes: 'R' (raise) or 'O' followed by
// the path in UTF-8. The acknowledgement is the single byte Ack.
namespace {
constexpr char Ack = '\x06';
constexpr char RaiseKind = 'R';
constexpr char OpenKind = 'O';
} // namespace

SingleInstance::SingleInstance(const QString &mutexName, QObject *parent)
    : QObject(parent), m_name(mutexName)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close(); // removes the socket file
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::lockFileName() const
{
    return runDir() + u'/' + runFileName(m_name) + QStringLiteral(".lock");
}

QString SingleInstance::socketName() const
{
    return runDir() + u'/' + runFileName(m_name);
}

bool SingleInstance::tryBecomeFirst()
{
    if (m_server)
        return true;
    auto lock = std::make_unique<QLockFile>(lockFileName());
    // Never treat a lock as stale by its age: only when its owner process is gone.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    // We hold the lock, so a socket file that exists belongs to a dead instance.
    QLocalServer::removeServer(socketName());
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketName())) {
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
    m_lock = std::move(lock);
    m_server = server;
    return true;
}

void SingleInstance::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A peer that connects and never completes its request does not keep the socket forever.
    QTimer::singleShot(RequestTimeoutMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        const QByteArray head = socket->peek(4);
        if (head.size() < 4)
            return;
        const quint32 size = qFromBigEndian<quint32>(head.constData());
        if (size == 0 || size > quint32(MaxRequestBytes)) {
            socket->abort(); // malformed: drop this connection only
            return;
        }
        if (socket->bytesAvailable() < qint64(4 + size))
            return;
        socket->read(4);
        const QByteArray body = socket->read(size);
        if (body.at(0) == RaiseKind && body.size() == 1)
            emit raiseRequested();
        else if (body.at(0) == OpenKind)
            emit fileRequested(QString::fromUtf8(body.mid(1)));
        else {
            socket->abort();
            return;
        }
        socket->write(&Ack, 1);
        socket->flush();
        socket->disconnectFromServer();
    });
}

bool SingleInstance::handOverRaise(int timeoutMs)
{
    return handOver(QByteArray(1, RaiseKind), timeoutMs);
}

bool SingleInstance::handOverFile(const QString &path, int timeoutMs)
{
    return handOver(OpenKind + path.toUtf8(), timeoutMs);
}

bool SingleInstance::handOver(const QByteArray &request, int timeoutMs)
{
    if (request.size() > MaxRequestBytes)
        return false;
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(request.size()), frame.data());
    frame += request;

    const QDeadlineTimer deadline(timeoutMs);
    // The first instance may hold the lock but not listen yet: retry until the deadline.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketName());
        if (!socket.waitForConnected(int(deadline.remainingTime()))) {
            QThread::msleep(20);
            continue;
        }
        socket.write(frame);
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
        while (socket.bytesAvailable() < 1) {
            if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
        char reply = 0;
        return socket.read(&reply, 1) == 1 && reply == Ack;
    }
    return false;
}

} // namespace folioman::win
