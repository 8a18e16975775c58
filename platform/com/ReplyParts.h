#pragma once
// An answer sent in parts ahead of its result. A client that asks for it (a request with
// "parts": true, see docs/protocol.md) can take a big data packet as several packets that arrive
// while the server is still reading the rows, and decode one while the next is on its way.
//
// The RPC server installs a sink for the call it runs when the request asks for parts; a method
// that can answer in parts asks for it with current() and sends what it has, and answers the
// rest as its result as usual. The client puts the parts and the result together, in order.
#include <QByteArrayList>

namespace folioman::com {

class ReplyParts
{
public:
    virtual ~ReplyParts() = default;

    // The sink of the call running on this thread; null when no call runs here or its request
    // did not ask for parts (the answer then goes as one reply, as to every other client).
    static ReplyParts *current();

    // Sends one part: one whole data packet, encoded, in one or several pieces that are freed
    // as they go. The RPC server's sink returns once the part is with the kernel, waiting while
    // the client has not taken enough of what went before. Throws folioman::Error when the
    // connection has gone (or the server closes meanwhile), so that the method stops reading
    // rows.
    virtual void send(QByteArrayList packet) = 0;
    // Tells the client to drop the parts sent so far: the answer begins again (a batch whose
    // later statement answers rows in place of the earlier one's).
    virtual void discard() = 0;

    // Makes a sink the current one of this thread until the scope ends.
    class Scope
    {
    public:
        explicit Scope(ReplyParts *parts);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        ReplyParts *m_previous;
    };
};

} // namespace folioman::com
