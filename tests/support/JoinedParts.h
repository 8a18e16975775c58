#pragma once
// What a client that takes an answer in parts ends up holding, as bytes: one data packet with
// the answer's head and, in one rows array, the rows of every part and then the answer's own.
// Rows are cut out of the encoded bytes, never decoded and encoded again, so the result can be
// compared byte for byte with the answer sent whole.
#include "PacketCodec.h"

#include <QByteArrayList>
#include <QCborStreamReader>
#include <QCborStreamWriter>

namespace folioman::test {

// The rows of one encoded packet that begins with head (its bytes up to the rows array) and
// their count; false when it does not begin so, or its rows array is not a counted one.
inline bool packetRows(const QByteArray &packet, const QByteArray &head, QByteArray &rows, qint64 &count)
{
    if (!packet.startsWith(head))
        return false;
    QCborStreamReader reader(packet.mid(head.size()));
    if (!reader.isArray() || !reader.isLengthKnown())
        return false;
    count = qint64(reader.length());
    if (!reader.enterContainer())
        return false;
    rows = packet.mid(head.size() + reader.currentOffset());
    return true;
}

// The packet the parts (as sent, those discarded left out) and the answer after them stand
// for; empty when a part does not carry the answer's head.
inline QByteArray joinedAnswer(const QByteArrayList &parts, const QByteArray &answer)
{
    QByteArray head = data::packetToBytes(data::DataPacket{data::packetFromBytes(answer).fields, {}});
    head.chop(1); // the empty rows array
    QByteArray rows;
    qint64 count = 0;
    for (const QByteArray &packet : parts + QByteArrayList{answer}) {
        QByteArray some;
        qint64 n = 0;
        if (!packetRows(packet, head, some, n))
            return {};
        rows += some;
        count += n;
    }
    QByteArray rowsHead;
    QCborStreamWriter(&rowsHead).startArray(quint64(count));
    return head + rowsHead + rows;
}

} // namespace folioman::test
