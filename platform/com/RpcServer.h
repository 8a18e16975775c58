#pragma once
// The server side of the local RPC. Every client connection gets its own object, created by
// the factory on a thread of its own when its first call arrives: one client's calls run one
// after another on that object, different clients run side by side. The object is destroyed
// on its thread when the client disconnects. Wire format: docs/protocol.md.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace folioman::com {

class RpcServer : public QObject
{
    Q_OBJECT
public:
    // Runs on the new connection's thread, before the first call is read; the object it
    // answers lives and dies on that thread (a per-thread database connection belongs in its
    // constructor and destructor). A factory that throws makes every call of that connection
    // fail with the factory's error text.
    using Factory = std::function<std::unique_ptr<QObject>()>;

    RpcServer(QString progId, Factory factory, QObject *parent = nullptr);
    ~RpcServer() override; // closes the listener and ends every connection (waits for calls)

    // Listens at <state>/run/<ProgID>. A stale socket file is removed; throws
    // folioman::Error when another server already answers there or listening fails.
    void listen();
    void close();
    bool isListening() const;

    QString progId() const { return m_progId; }
    QString socketPath() const;

    // How long a frame that has begun may take to arrive whole before its connection is
    // closed: settings.ini [Server] RequestReadSeconds, 30 s when not set. Applies to
    // connections accepted afterwards.
    static constexpr int kDefaultReadDeadlineSeconds = 30;
    void setReadDeadline(int ms) { m_readDeadlineMs = ms; }
    int readDeadline() const { return m_readDeadlineMs; }
    // A connection whose unsent replies exceed this many bytes is not read until they are
    // below it again (64 MiB unless set).
    static constexpr qint64 kDefaultMaxUnsentBytes = qint64(64) << 20;
    void setMaxUnsentBytes(qint64 bytes) { m_maxUnsentBytes = bytes; }

    int objectCount() const { return m_objects; }           // objects alive now
    int objectsCreated() const { return m_objectsCreated; } // since listen(); 0: nobody came

signals:
    void objectCreated(int objectCount);
    void objectReleased(int objectCount);
    // The last living object was released: a server started for its clients may end now.
    void lastObjectReleased();

private:
    class Listener;
    class Connection;
    friend class Listener;
    friend class Connection;

    void startConnection(quintptr descriptor);
    void objectAdded();
    void connectionFinished(Connection *connection);

    QString m_progId;
    Factory m_factory;
    Listener *m_listener = nullptr;
    QList<Connection *> m_connections;
    int m_objects = 0;
    int m_objectsCreated = 0;
    int m_readDeadlineMs = kDefaultReadDeadlineSeconds * 1000;
    qint64 m_maxUnsentBytes = kDefaultMaxUnsentBytes;
};

} // namespace folioman::com
