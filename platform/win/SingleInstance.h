#pragma once
// One running instance per mutex name ("foliodesk", "Global\DCOM"), with hand-over.
//
// The first instance holds a lock file and listens on a local socket, both in runDir(). A
// later instance that finds the lock taken hands its request (raise the window, or open a
// file) to the first over the socket and waits for the acknowledgement; without one it learns
// that the hand-over failed and can do the work itself, so a document is never lost. A lock or
// socket left by an instance that crashed does not block the next start: the lock records the
// owner's process id and is taken over when that process is gone, and the socket file is
// removed before listening.
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace folioman::win {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &mutexName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and starts listening. Answers false when another live instance holds it.
    bool tryBecomeFirst();
    bool isFirst() const { return m_server != nullptr; }

    // Called by a later instance. Answer true once the first instance acknowledged the request
    // within timeoutMs, false otherwise.
    bool handOverRaise(int timeoutMs = 3000);
    bool handOverFile(const QString &path, int timeoutMs = 3000);

    QString lockFileName() const;
    QString socketName() const; // the socket's full path

    static constexpr int MaxRequestBytes = 64 * 1024;
    static constexpr int RequestTimeoutMs = 5000; // for a peer to send its whole request

signals:
    // Emitted on the first instance for each request a later instance handed over; the request
    // is acknowledged after the connected slots have run.
    void raiseRequested();
    void fileRequested(const QString &path);

private:
    bool handOver(const QByteArray &request, int timeoutMs);
    void serve(QLocalSocket *socket);

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace folioman::win
