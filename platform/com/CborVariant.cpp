#include "CborVariant.h"

#include <QCborArray>
#include <QCborMap>
#include <QDateTime>

namespace folioman::com {

QVariant fromCbor(const QCborValue &value)
{
    switch (value.type()) {
    case QCborValue::Null:
    case QCborValue::Undefined:
        return {};
    case QCborValue::Integer: return value.toInteger();
    case QCborValue::Double: return value.toDouble();
    case QCborValue::True: return true;
    case QCborValue::False: return false;
    case QCborValue::String: return value.toString();
    case QCborValue::ByteArray: return value.toByteArray();
    case QCborValue::Array: {
        const QCborArray a = value.toArray();
        QVariantList list;
        list.reserve(a.size());
        for (const QCborValue &v : a)
            list.append(fromCbor(v));
        return list;
    }
    case QCborValue::Map: {
        const QCborMap m = value.toMap();
        QVariantMap map;
        for (auto it = m.begin(); it != m.end(); ++it)
            map.insert(it.key().isString() ? it.key().toString() : it.key().toDiagnosticNotation(),
                       fromCbor(it.value()));
        return map;
    }
    default:
        return value.toVariant();
    }
}

QCborValue toCbor(const QVariant &value)
{
    if (!value.isValid() || value.metaType() == QMetaType::fromType<std::nullptr_t>())
        return QCborValue(QCborValue::Null);
    switch (value.metaType().id()) {
    case QMetaType::QCborValue: return value.value<QCborValue>();
    case QMetaType::QCborMap: return value.value<QCborMap>();
    case QMetaType::QCborArray: return value.value<QCborArray>();
    case QMetaType::QString: return value.toString();
    case QMetaType::QByteArray: return value.toByteArray();
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QDateTime: {
        // RFC 8949 date-time texts carry their zone: the local time is sent with its offset
        // ("2026-12-27T00:00:00.000+08:00"), which keeps the server's wall-clock date.
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return QCborValue(QCborValue::Null);
        return QCborValue(QCborKnownTags::DateTimeString,
                          dt.toOffsetFromUtc(dt.offsetFromUtc()).toString(Qt::ISODateWithMs));
    }
    // Dates and times alone have no CBOR type of their own: texts as in the packets.
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        QCborArray a;
        for (const QVariant &v : list)
            a.append(toCbor(v));
        return a;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QCborMap m;
        for (auto it = map.begin(); it != map.end(); ++it)
            m.insert(it.key(), toCbor(it.value()));
        return m;
    }
    case QMetaType::QStringList: {
        QCborArray a;
        for (const QString &s : value.toStringList())
            a.append(s);
        return a;
    }
    default:
        if (value.metaType() == QMetaType::fromType<EncodedCbor>())
            return QCborValue::fromCbor(value.value<EncodedCbor>().joined());
        return QCborValue::fromVariant(value);
    }
}

qsizetype EncodedCbor::size() const
{
    qsizetype n = bytes.size();
    for (const QByteArray &piece : rest)
        n += piece.size();
    return n;
}

QByteArray EncodedCbor::joined() const
{
    if (rest.isEmpty())
        return bytes;
    QByteArray all;
    all.reserve(size());
    all.append(bytes);
    for (const QByteArray &piece : rest)
        all.append(piece);
    return all;
}

} // namespace folioman::com
