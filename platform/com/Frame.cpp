#include "Frame.h"

#include "Error.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QIODevice>
#include <QVarLengthArray>
#include <QtEndian>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

namespace folioman::com {

namespace {

[[noreturn]] void malformed(QCborError::Code code)
{
    throw Error(QStringLiteral("Malformed frame: %1").arg(QCborError{code}.toString()));
}

// Walks the CBOR of a body item by item, checking it as the tree decoder checks it (lengths
// within the body, nesting within kMaxNesting counting tags as the tree does, no reserved
// encodings, texts valid UTF-8) but building nothing: a big reply is walked in one pass over
// its bytes, without an allocation per element. Errors are the tree decoder's own texts.
class Walker
{
public:
    explicit Walker(QByteArrayView body, quint64 maxItems = ~quint64(0))
        : m_begin(reinterpret_cast<const uchar *>(body.data())), m_p(m_begin), m_end(m_begin + body.size()),
          m_maxItems(maxItems)
    {
    }

    qsizetype offset() const { return m_p - m_begin; }
    bool atEnd() const { return m_p == m_end; }
    bool atBreak() const { return m_p != m_end && *m_p == 0xff; }
    void skipBreak() { ++m_p; }
    bool nextIsText() const { return m_p != m_end && (*m_p >> 5) == 3; }

    struct Head
    {
        int major = 0;
        quint64 value = 0;
        bool indefinite = false;
    };

    // The initial byte of an item and its argument.
    Head head()
    {
        if (m_p == m_end)
            malformed(QCborError::EndOfFile);
        if (++m_items > m_maxItems)
            throw Error(QStringLiteral("Malformed frame: more than %1 items in a request").arg(m_maxItems));
        const uchar initial = *m_p++;
        Head h;
        h.major = initial >> 5;
        const int info = initial & 31;
        if (info < 24) {
            h.value = quint64(info);
        } else if (info <= 27) {
            const int n = 1 << (info - 24);
            if (m_end - m_p < n)
                malformed(QCborError::EndOfFile);
            for (int i = 0; i < n; ++i)
                h.value = (h.value << 8) | *m_p++;
            if (h.major == 7 && info == 24 && h.value < 32)
                malformed(QCborError::IllegalSimpleType);
        } else if (info <= 30) {
            malformed(h.major == 7 ? QCborError::UnknownType : QCborError::IllegalNumber);
        } else {
            if (h.major == 0 || h.major == 1 || h.major == 6)
                malformed(QCborError::IllegalNumber);
            h.indefinite = true;
        }
        return h;
    }

    // Moves past one item with everything in it; `depth` levels are open around it.
    void skip(int depth)
    {
        struct Level
        {
            quint64 left; // items still to come when the length is known
            quint64 seen;
            bool indefinite;
            bool map;
        };
        QVarLengthArray<Level, 32> open;
        bool first = true;
        for (;;) {
            while (!open.isEmpty()) {
                const Level &level = open.back();
                if (level.indefinite) {
                    if (!atBreak())
                        break;
                    if (level.map && level.seen % 2 != 0)
                        malformed(QCborError::UnexpectedBreak);
                    skipBreak();
                } else if (level.left != 0) {
                    break;
                }
                open.pop_back();
            }
            if (open.isEmpty() && !first)
                return;
            first = false;
            if (!open.isEmpty()) {
                Level &level = open.back();
                if (level.indefinite)
                    ++level.seen;
                else
                    --level.left;
            }
            const int around = depth + int(open.size());
            const Head h = head();
            switch (h.major) {
            case 2:
            case 3:
                skipString(h);
                break;
            case 4:
            case 5:
            case 6: {
                if (h.major != 6)
                    elements(h); // the length is refused before the depth
                if (around + 1 > kMaxNesting)
                    malformed(QCborError::NestingTooDeep);
                const quint64 items = h.major == 6 ? 1 : elements(h); // a tag holds the item after it
                open.append({items, 0, h.indefinite, h.major == 5});
                break;
            }
            case 7:
                if (h.indefinite) // a break where no item may end
                    malformed(QCborError::UnexpectedBreak);
                break;
            default:
                break;
            }
        }
    }

    // The items of an array or map; a count the tree decoder cannot hold is refused as it
    // refuses it.
    static quint64 elements(const Head &h)
    {
        if (h.indefinite)
            return 0;
        const quint64 n = h.major == 5 ? (h.value > (~quint64(0) >> 1) ? ~quint64(0) : h.value * 2) : h.value;
        if (n >= 0xffffffffu)
            malformed(QCborError::DataTooLarge);
        return n;
    }

private:
    void skipString(const Head &h)
    {
        if (!h.indefinite) {
            skipChunk(h);
            return;
        }
        for (;;) {
            if (atBreak()) {
                skipBreak();
                return;
            }
            if (m_p != m_end && (*m_p >> 5) != h.major) // the type of a chunk before its length
                malformed(QCborError::IllegalType);
            const Head chunk = head();
            if (chunk.indefinite)
                malformed(QCborError::IllegalNumber);
            skipChunk(chunk);
        }
    }

    void skipChunk(const Head &h)
    {
        if (h.value > quint64(std::numeric_limits<qsizetype>::max()))
            malformed(QCborError::DataTooLarge);
        if (h.value > quint64(m_end - m_p))
            malformed(QCborError::EndOfFile);
        const qsizetype n = qsizetype(h.value);
        if (h.major == 3 && !QByteArrayView(m_p, n).isValidUtf8())
            malformed(QCborError::InvalidUtf8String);
        m_p += n;
    }

    const uchar *m_begin;
    const uchar *m_p;
    const uchar *m_end;
    quint64 m_items = 0;
    quint64 m_maxItems;
};

} // namespace

QByteArray encodeFrame(const QCborMap &map)
{
    QByteArray frame(4, '\0');
    {
        // Appended after the room for the length: one buffer, no copy of a big answer.
        QBuffer buffer(&frame);
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        QCborStreamWriter writer(&buffer);
        map.toCborValue().toCbor(writer);
    }
    const qint64 length = frame.size() - 4;
    if (length > kMaxFrameSize)
        throw Error(QStringLiteral("The answer is too large to send (%1 bytes)").arg(length));
    qToBigEndian(quint32(length), frame.data());
    return frame;
}

namespace {

// A frame {"id": id, <key>: <encoded item>, ...tail} whose item is already encoded in pieces:
// the head with the length, the pieces themselves (shared, not copied) and the tail, which
// holds the map's further pairs already encoded.
QByteArrayList framePieces(int pairs, qint64 id, QByteArrayView key, const QByteArrayList &encoded,
                           const QByteArray &tail)
{
    const QByteArray idBytes = QCborValue(id).toCbor();
    QByteArray head;
    head.reserve(4 + 1 + 3 + idBytes.size() + 1 + key.size());
    head.append(4, '\0');
    head.append(char(0xA0 + pairs));     // map of that many pairs
    head.append("\x62id", 3);            // text(2) "id"
    head.append(idBytes);
    head.append(char(0x60 + key.size())); // a short text key
    head.append(key);
    qint64 length = head.size() - 4 + tail.size();
    for (const QByteArray &piece : encoded)
        length += piece.size();
    if (length > kMaxFrameSize)
        throw Error(QStringLiteral("The answer is too large to send (%1 bytes)").arg(length));
    qToBigEndian(quint32(length), head.data());
    QByteArrayList frame;
    frame.reserve(encoded.size() + 2);
    frame.append(head);
    for (const QByteArray &piece : encoded)
        if (!piece.isEmpty())
            frame.append(piece);
    if (!tail.isEmpty())
        frame.append(tail);
    return frame;
}

} // namespace

QByteArrayList encodeReplyFrame(qint64 id, const QByteArrayList &encodedResult, const QCborArray &out)
{
    QByteArray tail("\x63out", 4); // text(3) "out"
    tail.append(QCborValue(out).toCbor());
    return framePieces(3, id, "result", encodedResult, tail);
}

QByteArrayList encodePartFrame(qint64 id, const QByteArrayList &encodedPacket)
{
    return framePieces(2, id, "part", encodedPacket, {});
}

QByteArray encodeDiscardFrame(qint64 id)
{
    QCborMap map;
    map.insert(QLatin1String("id"), id);
    map.insert(QLatin1String("discard"), true);
    return encodeFrame(map);
}

QCborMap decodeFrameBody(QByteArrayView body)
{
    QCborStreamReader reader(body.data(), body.size());
    if (!reader.isMap())
        throw Error(QStringLiteral("Malformed frame: the body is not a CBOR map"));
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError)
        throw Error(QStringLiteral("Malformed frame: %1").arg(reader.lastError().toString()));
    if (reader.currentOffset() != body.size())
        throw Error(QStringLiteral("Malformed frame: bytes after the map"));
    if (!value.isMap())
        throw Error(QStringLiteral("Malformed frame: the body is not a CBOR map"));
    return value.toMap();
}

QCborMap decodeRequestBody(QByteArrayView body)
{
    if (body.size() > kMaxRequestSize)
        throw Error(QStringLiteral("Malformed frame: a request of %1 bytes (at most %2)").arg(body.size()).arg(kMaxRequestSize));
    // The walk refuses what breaks the format or the item bound before the tree decoder
    // allocates anything for it; the body's map is the first item.
    Walker walker(body, kMaxRequestItems);
    if (body.isEmpty() || (uchar(body.front()) >> 5) != 5)
        throw Error(QStringLiteral("Malformed frame: the body is not a CBOR map"));
    walker.skip(0);
    if (!walker.atEnd())
        throw Error(QStringLiteral("Malformed frame: bytes after the map"));
    return decodeFrameBody(body);
}

RawReply decodeRawReply(QByteArray body)
{
    RawReply reply;
    Walker walker(body);
    // A body whose first item cannot even be read as a map head is no map at all.
    Walker::Head map;
    try {
        map = walker.head();
    } catch (const Error &) {
        map.major = -1;
    }
    if (map.major != 5)
        throw Error(QStringLiteral("Malformed frame: the body is not a CBOR map"));
    Walker::elements(map);
    const auto valueFrom = [&](qsizetype start) {
        return QCborValue::fromCbor(body.constData() + start, walker.offset() - start);
    };
    bool haveId = false, haveError = false, haveOut = false, haveDiscard = false;
    qsizetype resultStart = -1, resultEnd = -1, partStart = -1, partEnd = -1;
    for (quint64 pair = 0; map.indefinite ? !walker.atBreak() : pair < map.value; ++pair) {
        const qsizetype keyStart = walker.offset();
        const bool textKey = walker.nextIsText();
        walker.skip(1);
        const QString key = textKey ? valueFrom(keyStart).toString() : QString();
        if (walker.atBreak())
            malformed(QCborError::UnexpectedBreak); // a key without its value
        const qsizetype valueStart = walker.offset();
        walker.skip(1);
        if (key == QLatin1String("id") && !std::exchange(haveId, true)) {
            reply.id = valueFrom(valueStart);
        } else if (key == QLatin1String("error") && !std::exchange(haveError, true)) {
            reply.error = valueFrom(valueStart);
        } else if (key == QLatin1String("out") && !std::exchange(haveOut, true)) {
            reply.out = valueFrom(valueStart);
        } else if (key == QLatin1String("discard") && !std::exchange(haveDiscard, true)) {
            reply.discard = valueFrom(valueStart);
        } else if (key == QLatin1String("result") && resultStart < 0) {
            resultStart = valueStart;
            resultEnd = walker.offset();
        } else if (key == QLatin1String("part") && partStart < 0) {
            partStart = valueStart;
            partEnd = walker.offset();
        }
    }
    if (map.indefinite)
        walker.skipBreak();
    if (!walker.atEnd())
        throw Error(QStringLiteral("Malformed frame: bytes after the map"));
    reply.hasPart = partStart >= 0;
    if (reply.hasPart && resultStart >= 0) // no frame of ours holds both: the part is the copy
        reply.part = body.sliced(partStart, partEnd - partStart);
    // Both cuts only move the ends of an unshared array.
    const auto cut = [&](qsizetype start, qsizetype end) {
        body.truncate(end);
        body.remove(0, start);
        return std::move(body);
    };
    if (resultStart >= 0)
        reply.result = cut(resultStart, resultEnd);
    else if (reply.hasPart)
        reply.part = cut(partStart, partEnd);
    return reply;
}

qint64 FrameReader::pendingLength() const
{
    if (m_buffer.size() - m_pos < 4)
        return -1;
    const qint64 length = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
    if (length > m_maxLength)
        throw Error(QStringLiteral("Frame of %1 bytes refused (at most %2)").arg(length).arg(m_maxLength));
    return length;
}

void FrameReader::compact()
{
    if (m_pos == 0)
        return;
    if (m_pos == m_buffer.size()) {
        // A small buffer is kept for the next frames: freeing and taking again a block of
        // 64 KiB for every request costs more than the request (the allocator consolidates
        // its whole heap on freeing a block that size). A big one goes back.
        if (m_buffer.capacity() <= kKeptCapacity)
            m_buffer.resize(0);
        else
            m_buffer.clear();
    } else
        m_buffer.remove(0, m_pos);
    m_pos = 0;
}

void FrameReader::append(QByteArrayView bytes)
{
    compact();
    m_buffer.append(bytes);
    pendingLength(); // refuse an oversized frame as soon as its prefix is in
}

void FrameReader::readFrom(QIODevice *device)
{
    compact();
    for (;;) {
        const qint64 available = device->bytesAvailable();
        if (available <= 0)
            return;
        const qint64 length = pendingLength();
        qint64 want = available;
        if (length >= 0) {
            // The rest of this body goes straight into place; whatever follows is read on
            // the next turn.
            const qint64 missing = 4 + length - m_buffer.size();
            if (missing > 0)
                want = qMin(available, missing);
        }
        const qsizetype old = m_buffer.size();
        m_buffer.resize(old + want);
        const qint64 got = device->read(m_buffer.data() + old, want);
        m_buffer.resize(old + qMax<qint64>(got, 0));
        if (got <= 0)
            return;
        pendingLength();
    }
}

qint64 FrameReader::readFrom(int descriptor)
{
    compact();
    qint64 total = 0;
    while (total < kDescriptorReadBound) {
        const qint64 length = pendingLength();
        // A body whose length is known is read straight into place, in steps that grow with
        // what has come (a length alone makes no big allocation); else a step of 64 KiB.
        qint64 want = qint64(64) << 10;
        if (length >= 0) {
            const qint64 missing = 4 + length - m_buffer.size();
            if (missing > 0)
                want = std::min<qint64>(missing, std::max<qint64>(want, m_buffer.size()));
        }
        want = std::min(want, kDescriptorReadBound - total);
        const qsizetype old = m_buffer.size();
        m_buffer.resize(old + want);
        ssize_t got;
        do
            got = ::recv(descriptor, m_buffer.data() + old, size_t(want), MSG_DONTWAIT);
        while (got < 0 && errno == EINTR);
        m_buffer.resize(old + std::max<ssize_t>(got, 0));
        if (got == 0)
            return -1;
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? total : -1;
        total += got;
        pendingLength();
        if (got < want)
            break; // nothing more there now: no call just to hear that
    }
    return total;
}

bool FrameReader::next(QByteArrayView &body)
{
    const qint64 length = pendingLength();
    if (length < 0 || m_buffer.size() - m_pos - 4 < length)
        return false;
    body = QByteArrayView(m_buffer.constData() + m_pos + 4, length);
    m_pos += 4 + length;
    return true;
}

bool FrameReader::take(QByteArray &body)
{
    const qint64 length = pendingLength();
    if (length < 0 || m_buffer.size() - m_pos - 4 < length)
        return false;
    if (m_buffer.size() - m_pos - 4 == length) {
        body = std::exchange(m_buffer, QByteArray());
        body.remove(0, m_pos + 4); // moves the start of an unshared array, copies nothing
        m_pos = 0;
    } else {
        body = QByteArray(m_buffer.constData() + m_pos + 4, length);
        m_pos += 4 + length;
    }
    return true;
}

} // namespace folioman::com
