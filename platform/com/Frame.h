#pragma once
// Frames of the local RPC: a 4-byte big-endian length N (at most kMaxFrameSize) followed by
// N bytes that hold exactly one CBOR map.
#include <QByteArray>
#include <QByteArrayView>
#include <QCborMap>

class QIODevice;

namespace folioman::com {

constexpr qint64 kMaxFrameSize = qint64(256) << 20;

// The frame of one map, length prefix included, encoded straight into one buffer.
QByteArray encodeFrame(const QCborMap &map);

// The frame of a successful reply {"id", "result", "out"} whose result is already encoded:
// the bytes go into the frame unchanged.
QByteArray encodeReplyFrame(qint64 id, QByteArrayView encodedResult, const QCborArray &out);

// The map of a frame body. Throws folioman::Error when the body is not exactly one
// well-formed CBOR map.
QCborMap decodeFrameBody(QByteArrayView body);

// Collects bytes from a stream and cuts them into frame bodies.
class FrameReader
{
public:
    // Reads what the device has; a body whose length is known is read straight into its
    // final place. Throws folioman::Error for a length above kMaxFrameSize.
    void readFrom(QIODevice *device);
    void append(QByteArrayView bytes); // the same for bytes at hand (tests, fuzzing)

    // The next complete body, valid until the next call of readFrom/append/next; false when
    // no complete frame is buffered.
    bool next(QByteArrayView &body);

    qsizetype bufferedBytes() const { return m_buffer.size() - m_pos; }

private:
    qint64 pendingLength() const; // -1 while the length prefix is incomplete
    void compact();

    QByteArray m_buffer;
    qsizetype m_pos = 0; // start of the unread part
};

} // namespace folioman::com
