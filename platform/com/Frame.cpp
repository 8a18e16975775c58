#include "Frame.h"

#include "Error.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QIODevice>
#include <QtEndian>

namespace folioman::com {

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

QByteArray encodeReplyFrame(qint64 id, QByteArrayView encodedResult, const QCborArray &out)
{
    const QByteArray idBytes = QCborValue(id).toCbor();
    const QByteArray outBytes = QCborValue(out).toCbor();
    QByteArray frame;
    frame.reserve(4 + 1 + 3 + idBytes.size() + 7 + encodedResult.size() + 4 + outBytes.size());
    frame.append(4, '\0');
    frame.append('\xA3');                 // map of three pairs
    frame.append("\x62id", 3);            // text(2) "id"
    frame.append(idBytes);
    frame.append("\x66result", 7);        // text(6) "result"
    frame.append(encodedResult);
    frame.append("\x63out", 4);           // text(3) "out"
    frame.append(outBytes);
    const qint64 length = frame.size() - 4;
    if (length > kMaxFrameSize)
        throw Error(QStringLiteral("The answer is too large to send (%1 bytes)").arg(length));
    qToBigEndian(quint32(length), frame.data());
    return frame;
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

} // namespace folioman::com
