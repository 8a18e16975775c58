#pragma once
// Frames of the local RPC: a 4-byte big-endian length N (at most kMaxFrameSize) followed by
// N bytes that hold exactly one CBOR map.
#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QCborMap>
#include <QCborValue>

class QIODevice;

namespace folioman::com {

constexpr qint64 kMaxFrameSize = qint64(256) << 20;
// A request is small (only replies carry packets): its body is at most kMaxRequestSize bytes
// and holds at most kMaxRequestItems CBOR items (each value, array, map, tag and string chunk
// counts one), so that decoding it costs a bounded multiple of its size.
constexpr qint64 kMaxRequestSize = qint64(32) << 20;
constexpr quint64 kMaxRequestItems = quint64(1) << 20;
// How deep arrays and maps may nest in a body, the body's own map counted: as deep as the
// tree decoder goes, so that both ways of reading a reply refuse the same bodies.
constexpr int kMaxNesting = 1024;

// The frame of one map, length prefix included, encoded straight into one buffer.
QByteArray encodeFrame(const QCborMap &map);

// The frame of a successful reply {"id", "result", "out"} whose result is already encoded (in
// one or several pieces), as the pieces to send one after another: what comes before the
// result, the result's own pieces (shared, not copied: a big answer is not copied into a
// frame) and what follows it.
QByteArrayList encodeReplyFrame(qint64 id, const QByteArrayList &encodedResult, const QCborArray &out);
// The frame of one part of an answer {"id", "part"} ahead of its reply, in the same pieces, and
// the frame {"id", "discard": true} that voids the parts sent before it (docs/protocol.md,
// "Answers in parts").
QByteArrayList encodePartFrame(qint64 id, const QByteArrayList &encodedPacket);
QByteArray encodeDiscardFrame(qint64 id);

// The map of a frame body. Throws folioman::Error when the body is not exactly one
// well-formed CBOR map.
QCborMap decodeFrameBody(QByteArrayView body);

// The map of a request body: checked first without building anything (well-formed, within
// kMaxRequestItems items), then decoded as decodeFrameBody decodes it. Throws folioman::Error.
QCborMap decodeRequestBody(QByteArrayView body);

// A reply read without a tree for its result. The body is checked exactly as decodeFrameBody
// checks it (one map, nothing after it, lengths within the body, nesting within kMaxNesting,
// texts valid UTF-8); "id", "error", "out" and "discard" are decoded as values, "result" and
// "part" are kept as the bytes of their one encoded item, cut out of the body without a copy
// when the body is not shared. A key that occurs twice counts with its first value, as in
// QCborMap::value. What the keys must hold is the caller's to check.
struct RawReply
{
    QCborValue id;
    QCborValue error; // undefined when the reply has none
    QCborValue out;
    QCborValue discard;
    QByteArray result; // empty when the reply has no "result"
    QByteArray part;   // the same for "part"
    bool hasPart = false;
};
RawReply decodeRawReply(QByteArray body);

// Collects bytes from a stream and cuts them into frame bodies.
class FrameReader
{
public:
    // Frames longer than maxLength are refused as soon as their length is in.
    explicit FrameReader(qint64 maxLength = kMaxFrameSize) : m_maxLength(maxLength) {}

    // Reads what the device has; a body whose length is known is read straight into its
    // final place. Throws folioman::Error for a length above the reader's maximum.
    void readFrom(QIODevice *device);
    void append(QByteArrayView bytes); // the same for bytes at hand (tests, fuzzing)
    // The same from a non-blocking socket descriptor, at most kDescriptorReadBound bytes a
    // call (so that a client sending without pause cannot keep its reader from serving):
    // answers the bytes read, 0 when none are there now, -1 when the peer has closed or the
    // socket has failed.
    static constexpr qint64 kDescriptorReadBound = qint64(1) << 20;
    qint64 readFrom(int descriptor);

    // The next complete body, valid until the next call of readFrom/append/next; false when
    // no complete frame is buffered.
    bool next(QByteArrayView &body);
    // The same as an array of its own. When the frame is the last thing buffered (the usual
    // case for a client awaiting one answer) the buffer itself is handed over, not copied.
    bool take(QByteArray &body);

    qsizetype bufferedBytes() const { return m_buffer.size() - m_pos; }
    // Whether part of a frame (some bytes of its length or body) waits for the rest.
    bool inFrame() const { return bufferedBytes() > 0; }

private:
    qint64 pendingLength() const; // -1 while the length prefix is incomplete
    void compact();

    static constexpr qsizetype kKeptCapacity = qsizetype(256) << 10;

    qint64 m_maxLength;
    QByteArray m_buffer;
    qsizetype m_pos = 0; // start of the unread part
};

} // namespace folioman::com
