#include "Dispatch.h"

#include "CborVariant.h"
#include "Error.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

#include <cmath>
#include <limits>
#include <vector>

namespace folioman::com {

namespace {

bool isOutParameter(const QMetaMethod &m, int i)
{
    const QByteArray name = m.parameterTypeName(i);
    return name.endsWith('&') && !name.startsWith("const ");
}

QMetaType parameterType(const QMetaMethod &m, int i)
{
    QByteArray name = m.parameterTypeName(i);
    if (name.endsWith('&'))
        name.chop(1);
    return QMetaType::fromName(name);
}

bool isCborType(QMetaType t)
{
    return t == QMetaType::fromType<QCborValue>() || t == QMetaType::fromType<QCborMap>() ||
           t == QMetaType::fromType<QCborArray>();
}

struct IntegerRange
{
    long double low;
    long double high;
};

// The values an integer parameter type holds; false for a type that is no integer.
bool integerRange(QMetaType type, IntegerRange &range)
{
    switch (type.id()) {
    case QMetaType::Int: range = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}; return true;
    case QMetaType::UInt: range = {0, std::numeric_limits<uint>::max()}; return true;
    case QMetaType::Long: range = {std::numeric_limits<long>::min(), std::numeric_limits<long>::max()}; return true;
    case QMetaType::ULong: range = {0, std::numeric_limits<ulong>::max()}; return true;
    case QMetaType::LongLong: range = {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}; return true;
    case QMetaType::ULongLong: range = {0, std::numeric_limits<quint64>::max()}; return true;
    case QMetaType::Short: range = {std::numeric_limits<short>::min(), std::numeric_limits<short>::max()}; return true;
    case QMetaType::UShort: range = {0, std::numeric_limits<ushort>::max()}; return true;
    case QMetaType::Char:
    case QMetaType::SChar: range = {std::numeric_limits<signed char>::min(), std::numeric_limits<signed char>::max()}; return true;
    case QMetaType::UChar: range = {0, std::numeric_limits<uchar>::max()}; return true;
    default: return false;
    }
}

// Whether a number reaches an integer parameter unchanged: whole and within the type's
// range. QVariant's own conversion rounds 1.9 to 2 and cuts 2^40+5 to 5 without a word.
bool fitsInteger(const QVariant &arg, QMetaType type)
{
    IntegerRange range;
    if (!integerRange(type, range))
        return true;
    long double n = 0;
    switch (arg.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short: n = arg.toLongLong(); break;
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::UShort: n = arg.toULongLong(); break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = arg.toDouble();
        if (!std::isfinite(d) || std::trunc(d) != d)
            return false;
        n = d;
        break;
    }
    case QMetaType::QString: {
        // A text holding a number: the same rule for the number it holds.
        bool ok = false;
        const qint64 whole = arg.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return true; // QVariant's conversion decides (and refuses what is no number)
        n = whole;
        break;
    }
    default: return true;
    }
    return n >= range.low && n <= range.high;
}

// The argument as a value of type `type` (Null: the type's default).
QVariant convertArgument(const QVariant &arg, QMetaType type, int position, const QMetaMethod &m)
{
    if (!arg.isValid())
        return QVariant(type);
    if (arg.metaType() == type)
        return arg;
    if (arg.metaType() == QMetaType::fromType<QCborValue>()) {
        const QCborValue cbor = arg.value<QCborValue>();
        if (type == QMetaType::fromType<QCborMap>())
            return QVariant::fromValue(cbor.toMap());
        if (type == QMetaType::fromType<QCborArray>())
            return QVariant::fromValue(cbor.toArray());
        return convertArgument(fromCbor(cbor), type, position, m);
    }
    if (isCborType(type))
        return convertArgument(QVariant::fromValue(toCbor(arg)), type, position, m);
    QVariant v = arg;
    if (!fitsInteger(arg, type) || !v.convert(type))
        throw Error(QStringLiteral("Argument %1 of %2 cannot be converted from %3 to %4")
                        .arg(position + 1)
                        .arg(QString::fromLatin1(m.name()), QString::fromLatin1(arg.typeName()),
                             QString::fromLatin1(type.name())));
    return v;
}

} // namespace

ResolvedMethod resolveMethod(const QMetaObject *meta, const QString &name, int argCount)
{
    bool nameFound = false;
    QList<int> counts;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() != QMetaMethod::Method || m.access() == QMetaMethod::Private)
            continue;
        const QByteArray methodName = m.name();
        if (name.compare(QLatin1StringView(methodName), Qt::CaseInsensitive) != 0)
            continue;
        nameFound = true;
        ResolvedMethod r;
        r.method = m;
        for (int p = 0; p < m.parameterCount(); ++p) {
            if (isOutParameter(m, p))
                r.outIndexes.append(p);
            else
                r.requiredCount = p + 1;
        }
        if (argCount >= r.requiredCount && argCount <= m.parameterCount())
            return r;
        counts.append(m.parameterCount());
    }
    if (!nameFound)
        throw Error(QStringLiteral("Unknown method %1 of %2")
                        .arg(name, QString::fromLatin1(meta->className())));
    QStringList expected;
    for (int c : counts)
        expected.append(QString::number(c));
    throw Error(QStringLiteral("Wrong number of arguments for %1: %2 given, %3 expected")
                    .arg(name)
                    .arg(argCount)
                    .arg(expected.join(QStringLiteral(" or "))));
}

QVariant invokeMethod(QObject *object, const QString &name, const QVariantList &args,
                      QVariantList *out)
{
    const ResolvedMethod r = resolveMethod(object->metaObject(), name, int(args.size()));
    const QMetaMethod &m = r.method;
    const int count = m.parameterCount();

    // One QVariant per parameter holds the value; a QVariant parameter gets the QVariant
    // itself, any other type the QVariant's data, as the meta-call expects.
    std::vector<QVariant> storage(static_cast<size_t>(count));
    std::vector<void *> argv(static_cast<size_t>(count) + 1, nullptr);
    for (int i = 0; i < count; ++i) {
        const QMetaType type = parameterType(m, i);
        if (!type.isValid())
            throw Error(QStringLiteral("Parameter %1 of %2 has a type that cannot be called")
                            .arg(i + 1)
                            .arg(name));
        const QVariant arg = i < args.size() ? args.at(i) : QVariant();
        if (type == QMetaType::fromType<QVariant>()) {
            storage[size_t(i)] = arg.metaType() == QMetaType::fromType<QCborValue>()
                                     ? fromCbor(arg.value<QCborValue>())
                                     : arg;
            argv[size_t(i) + 1] = &storage[size_t(i)];
        } else {
            storage[size_t(i)] = convertArgument(arg, type, i, m);
            argv[size_t(i) + 1] = storage[size_t(i)].data();
        }
    }

    QVariant result;
    const QMetaType returnType = m.returnMetaType();
    const bool returnsVariant = returnType == QMetaType::fromType<QVariant>();
    if (returnsVariant)
        argv[0] = &result;
    else if (returnType.isValid() && returnType.id() != QMetaType::Void) {
        result = QVariant(returnType);
        argv[0] = result.data();
    }

    QMetaObject::metacall(object, QMetaObject::InvokeMetaMethod, m.methodIndex(), argv.data());

    if (out) {
        out->clear();
        for (int i : r.outIndexes)
            out->append(storage[size_t(i)]);
    }
    return result;
}

QStringList invokableMethodNames(const QMetaObject *meta)
{
    QStringList names;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() == QMetaMethod::Method && m.access() != QMetaMethod::Private) {
            const QString n = QString::fromLatin1(m.name());
            if (!names.contains(n))
                names.append(n);
        }
    }
    return names;
}

} // namespace folioman::com
