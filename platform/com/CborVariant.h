#pragma once
// Values between QVariant and the CBOR of the wire: Null is an invalid QVariant, integers are
// qint64, text QString, byte strings QByteArray, arrays QVariantList, maps QVariantMap.
#include <QCborValue>
#include <QVariant>

namespace folioman::com {

QVariant fromCbor(const QCborValue &value);

// A QVariant holding a QCborValue, QCborMap or QCborArray is taken as it is.
QCborValue toCbor(const QVariant &value);

} // namespace folioman::com
