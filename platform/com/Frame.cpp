#include "Frame.h"

#include "Error.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QIODevice>
#include <QtEndian>

#include <utility>

namespace folioman::com {

namespace {

[[noreturn]] void malformed(QCborError error)
{
    throw Error(QStringLiteral("Malformed frame: %1").arg(error.toString()));
}

[[noreturn]] void malformed(QCborError::Code code)
{
    malformed(QCborError{code});
}

void check(QCborStreamReader &reader)
{
    if (reader.lastError() != QCborError::NoError)
        malformed(reader.lastError());
}

// Moves past a text or byte string. A text must be valid UTF-8, chunk by chunk, as the tree
// decoder wants it; a string of known length is checked where it lies in the body.
void skipString(QCborStreamReader &reader, QByteArrayView body)
{
    const bool text = reader.isString();
    if (text && reader.isLengthKnown()) {
        const qint64 length = qint64(reader.length());
        char none;
        auto chunk = reader.readStringChunk(&none, 0);
        if (chunk.status == QCborStreamReader::Ok) {
            // The reader now stands just after the text, before it looks at what follows.
            const qint64 end = reader.currentOffset();
            if (length > end || end > body.size())
                malformed(QCborError::EndOfFile);
            if (!body.sliced(end - length, length).isValidUtf8())
                malformed(QCborError::InvalidUtf8String);
            chunk = reader.readStringChunk(&none, 0);
        }
        check(reader);
        return;
    }
    QByteArray scratch; // only chunked texts are copied, to be checked
    for (;;) {
        char none;
        QCborStreamReader::StringResult<qsizetype> chunk;
        if (text) {
            const qsizetype size = reader.currentStringChunkSize();
            scratch.resize(qMax<qsizetype>(size, 0));
            chunk = reader.readStringChunk(scratch.data(), scratch.size());
            if (chunk.status == QCborStreamReader::Ok && !QByteArrayView(scratch).isValidUtf8())
                malformed(QCborError::InvalidUtf8String);
        } else {
            chunk = reader.readStringChunk(&none, 0);
        }
        if (chunk.status != QCborStreamReader::Ok)
            break;
    }
    check(reader);
}

// Moves past one item with everything in it, checking it as the tree decoder would but
// building nothing; `depth` containers are open around it.
void skipItem(QCborStreamReader &reader, QByteArrayView body, int depth)
{
    int entered = 0;
    for (;;) {
        check(reader);
        if (entered > 0 && !reader.hasNext()) {
            if (!reader.leaveContainer())
                malformed(reader.lastError());
            if (--entered == 0)
                return;
            continue;
        }
        switch (reader.type()) {
        case QCborStreamReader::Array:
        case QCborStreamReader::Map:
            if (depth + entered >= kMaxNesting)
                malformed(QCborError::NestingTooDeep);
            if (!reader.enterContainer())
                malformed(reader.lastError());
            ++entered;
            continue;
        case QCborStreamReader::Tag: // the tagged item that follows is the element
            reader.next();
            continue;
        case QCborStreamReader::String:
        case QCborStreamReader::ByteArray:
            skipString(reader, body);
            break;
        case QCborStreamReader::Invalid:
            malformed(reader.lastError() != QCborError::NoError ? reader.lastError()
                                                                : QCborError{QCborError::EndOfFile});
        default:
            if (!reader.next())
                malformed(reader.lastError());
        }
        if (entered == 0)
            return;
    }
}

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

QByteArrayList encodeReplyFrame(qint64 id, const QByteArray &encodedResult, const QCborArray &out)
{
    const QByteArray idBytes = QCborValue(id).toCbor();
    QByteArray head;
    head.reserve(4 + 1 + 3 + idBytes.size() + 7);
    head.append(4, '\0');
    head.append('\xA3');                 // map of three pairs
    head.append("\x62id", 3);            // text(2) "id"
    head.append(idBytes);
    head.append("\x66result", 7);        // text(6) "result"
    QByteArray tail("\x63out", 4);       // text(3) "out"
    tail.append(QCborValue(out).toCbor());
    const qint64 length = head.size() - 4 + encodedResult.size() + tail.size();
    if (length > kMaxFrameSize)
        throw Error(QStringLiteral("The answer is too large to send (%1 bytes)").arg(length));
    qToBigEndian(quint32(length), head.data());
    return {head, encodedResult, tail};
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

RawReply decodeRawReply(QByteArray body)
{
    RawReply reply;
    qint64 resultStart = -1, resultEnd = -1;
    {
        QCborStreamReader reader(body); // shares the bytes
        if (!reader.isMap())
            throw Error(QStringLiteral("Malformed frame: the body is not a CBOR map"));
        if (!reader.enterContainer())
            malformed(reader.lastError());
        const auto valueFrom = [&](qint64 start) {
            return QCborValue::fromCbor(body.constData() + start, reader.currentOffset() - start);
        };
        bool haveId = false, haveError = false, haveOut = false;
        while (reader.hasNext()) {
            const qint64 keyStart = reader.currentOffset();
            const bool textKey = reader.isString();
            skipItem(reader, body, 1);
            const QString key = textKey ? valueFrom(keyStart).toString() : QString();
            check(reader);
            if (!reader.hasNext())
                malformed(QCborError::EndOfFile); // a key without its value
            const qint64 valueStart = reader.currentOffset();
            skipItem(reader, body, 1);
            if (key == QLatin1String("id") && !std::exchange(haveId, true)) {
                reply.id = valueFrom(valueStart);
            } else if (key == QLatin1String("error") && !std::exchange(haveError, true)) {
                reply.error = valueFrom(valueStart);
            } else if (key == QLatin1String("out") && !std::exchange(haveOut, true)) {
                reply.out = valueFrom(valueStart);
            } else if (key == QLatin1String("result") && resultStart < 0) {
                resultStart = valueStart;
                resultEnd = reader.currentOffset();
            }
        }
        if (!reader.leaveContainer())
            malformed(reader.lastError());
        check(reader);
        if (reader.currentOffset() != body.size())
            throw Error(QStringLiteral("Malformed frame: bytes after the map"));
    }
    if (resultStart >= 0) {
        // With the reader gone the body is ours alone again: both cuts only move its ends.
        body.truncate(resultEnd);
        body.remove(0, resultStart);
        reply.result = std::move(body);
    }
    return reply;
}

qint64 FrameReader::pendingLength() const
{
    if (m_buffer.size() - m_pos < 4)
        return -1;
    const qint64 length = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
    if (length > kMaxFrameSize)
        throw Error(QStringLiteral("Frame of %1 bytes refused (at most %2)").arg(length).arg(kMaxFrameSize));
    return length;
}

void FrameReader::compact()
{
    if (m_pos == 0)
        return;
    if (m_pos == m_buffer.size())
        m_buffer.clear();
    else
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
