#pragma once
// The client side of the local RPC: synchronous calls by method name on the server object of
// one connection. A connection belongs to the thread that uses it; a call blocks that thread
// until the answer comes, the timeout passes or the connection breaks.
#include <QCborArray>
#include <QCborValue>
#include <QDeadlineTimer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QLocalSocket;

namespace folioman::com {

class FrameReader;
struct RawReply;

class RpcConnection
{
public:
    explicit RpcConnection(QString progId = {});
    ~RpcConnection();
    RpcConnection(const RpcConnection &) = delete;
    RpcConnection &operator=(const RpcConnection &) = delete;

    QString progId() const { return m_progId; }
    void setProgId(const QString &progId) { m_progId = progId; }

    // Per call; 0 waits without limit. Default 60 s.
    void setCallTimeout(int ms) { m_callTimeout = ms; }
    // How long open() keeps retrying after it has started the server. Default 15 s.
    void setActivationTimeout(int ms) { m_activationTimeout = ms; }

    // Connects to the ProgID's server; when nobody answers, starts the registered server
    // with -Embedding and retries until the activation timeout. Throws folioman::Error.
    void open();
    // Connects to a socket path without activation.
    void connectTo(const QString &socketPath, int timeoutMs = 5000);
    bool isOpen() const;
    void close(); // releases the server object

    // Calls a method; answers its result and, in `out`, its var/out parameters in order. A
    // failure of the call arrives as folioman::Error with the server's text; a timeout or a
    // lost connection also throws (and closes the connection).
    QCborValue call(const QString &method, const QCborArray &args = {}, QCborArray *out = nullptr);
    // The same, answering the result as its one encoded CBOR item, byte for byte as the server
    // sent it, with no tree built for it: for a big answer (a data packet) that its reader
    // decodes straight from the bytes. The reply is checked as call() checks it; a reply without
    // a result answers the encoding of undefined, as call() answers undefined.
    QByteArray callRaw(const QString &method, const QCborArray &args = {}, QCborArray *out = nullptr);
    // The same for an answer that the server may send in parts ahead of its result (a request
    // with "parts": true, docs/protocol.md "Answers in parts"): each part's data packet is
    // handed to onPart as the bytes of its encoded item as it arrives, and onDiscard is called
    // when the server voids the parts sent so far. The whole answer is the rows of the parts
    // not discarded, in order, then the result's. An error reply throws as call() does (the
    // caller drops what it took from the parts); an exception thrown by onPart or onDiscard
    // closes the connection (its remaining frames are not read) and then propagates. Every part
    // that arrives starts the call's timeout again.
    QByteArray callParts(const QString &method, const QCborArray &args,
                         const std::function<void(QByteArray part)> &onPart, const std::function<void()> &onDiscard,
                         QCborArray *out = nullptr);
    // The same with QVariant values (see CborVariant.h for the mapping).
    QVariant invoke(const QString &method, const QVariantList &args = {}, QVariantList *out = nullptr);

private:
    bool tryConnect(const QString &path, int timeoutMs);
    [[noreturn]] void fail(const QString &text);
    QDeadlineTimer callDeadline() const;
    qint64 send(const QString &method, const QCborArray &args, const QDeadlineTimer &deadline, bool parts = false);
    // Reads what arrives until `arrived` (which takes frames from m_reader) has its reply;
    // `arrived` may move the deadline.
    void await(const QString &method, QDeadlineTimer &deadline, const std::function<bool()> &arrived);
    // The reply of call `id` among the frames read so far, the raw way; frames of other ids
    // are dropped, part frames go to onPart (refused for a call without it), which answers
    // false to stop reading.
    bool takeRawReply(qint64 id, std::optional<RawReply> &reply, const std::function<bool(RawReply &)> &onPart);
    QByteArray rawResult(RawReply &reply, QCborArray *out);

    QString m_progId;
    int m_callTimeout = 60000;
    int m_activationTimeout = 15000;
    qint64 m_nextId = 1;
    std::unique_ptr<QLocalSocket> m_socket;
    std::unique_ptr<FrameReader> m_reader;
};

} // namespace folioman::com
