#pragma once
// The wire form of data packets and deltas: CBOR maps as the remote calls carry them, and the
// plain CBOR bytes of a packet as a stream holds it. Every decoder checks its input and throws
// folioman::Error with a text that says what was wrong and where.
#include "DataPacket.h"
#include "Delta.h"

#include <QByteArray>
#include <QCborValue>

class QCborStreamWriter;

namespace folioman::data {
class FlatRows;
}

namespace folioman::data {

QString fieldTypeName(FieldType type);
FieldType fieldTypeFromName(const QString &name); // throws on an unknown name

QCborValue encodeValue(FieldType type, const QVariant &value);
QVariant decodeValue(FieldType type, const QCborValue &value); // throws on a wrong value type

QCborValue encodePacket(const DataPacket &packet);
DataPacket decodePacket(const QCborValue &value);

// The packet written straight to the stream, byte for byte what encodePacket(packet).toCbor()
// gives, without building the tree first: what a server answers a big result with.
void writePacket(QCborStreamWriter &writer, const DataPacket &packet);
// What writePacket writes before the rows array: the map's head, the fields and the "rows" key.
// For writers that put the rows array down themselves, straight from a result.
void writePacketHead(QCborStreamWriter &writer, const QList<FieldDef> &fields);

QCborValue encodeDelta(const Delta &delta);
Delta decodeDelta(const QCborValue &value);

// A packet as its CBOR encoding (written by writePacket); the decoder refuses truncated input
// and trailing bytes.
QByteArray packetToBytes(const DataPacket &packet);
DataPacket packetFromBytes(const QByteArray &bytes);
// The same packet decoded straight into flat rows (what a client dataset keeps), without a
// QVariant held per value. Accepts and refuses what packetFromBytes does.
// Replace: the fields into `fields`, the rows into `rows`, which starts over with those fields.
// Append: one more piece of an answer already begun in `fields` and `rows` (columns of those
// fields): the packet's fields must be the same (count, names as a field lookup takes them,
// types), else it is refused; its rows are added after those held, in buffers left room to
// grow (FlatRows::fit, which TClientDataSet::setData calls, gives it back once all are in).
// A refused packet leaves `fields` and `rows` as they were.
enum class FlatLoad { Replace, Append };
void packetBytesToFlat(const QByteArray &bytes, QList<FieldDef> &fields, FlatRows &rows,
                       FlatLoad how = FlatLoad::Replace);
QByteArray deltaToBytes(const Delta &delta);
Delta deltaFromBytes(const QByteArray &bytes);

} // namespace folioman::data
