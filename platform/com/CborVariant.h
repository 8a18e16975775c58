#pragma once
// Values between QVariant and the CBOR of the wire: Null is an invalid QVariant, integers are
// qint64, text QString, byte strings QByteArray, arrays QVariantList, maps QVariantMap.
#include <QByteArrayList>
#include <QCborValue>
#include <QVariant>

namespace folioman::com {

// One CBOR item already encoded. A method that writes a big answer straight as CBOR (a data
// packet streamed from a result set) answers this; the server puts the bytes on the wire as
// they are instead of building and encoding a QCborValue tree.
// A big answer may come as several pieces (bytes, then each of rest): they are sent one after
// another as they are, never joined into one array.
struct EncodedCbor
{
    QByteArray bytes;
    QByteArrayList rest = {};

    qsizetype size() const;
    QByteArray joined() const;
};

QVariant fromCbor(const QCborValue &value);

// A QVariant holding a QCborValue, QCborMap or QCborArray is taken as it is; EncodedCbor is
// decoded.
QCborValue toCbor(const QVariant &value);

} // namespace folioman::com

Q_DECLARE_METATYPE(folioman::com::EncodedCbor)
