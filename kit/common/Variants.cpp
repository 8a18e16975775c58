#include "Variants.h"

#include <QDateTime>
#include <QVariantList>

namespace folioman::kit {

namespace {

bool isArray(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QVariantList;
}

QChar orListSeparator(QChar sep)
{
    return sep.isNull() ? QChar(u',') : sep;
}

} // namespace

int VariantType(const QVariant &v)
{
    if (!v.isValid())
        return 1;
    const int id = v.metaType().id();
    switch (id) {
    case QMetaType::Nullptr: return 1;
    case QMetaType::Short: return 2;
    case QMetaType::Int: return 3;
    case QMetaType::Float: return 4;
    case QMetaType::Double: return 5;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime: return 7;
    case QMetaType::QString: return 8;
    case QMetaType::QObjectStar: return 9;
    case QMetaType::Bool: return 11;
    case QMetaType::SChar:
    case QMetaType::Char: return 16;
    case QMetaType::UChar: return 17;
    case QMetaType::UShort: return 18;
    case QMetaType::UInt: return 19;
    case QMetaType::LongLong: return 20;
    case QMetaType::ULongLong: return 21;
    case QMetaType::QByteArray: return varString;
    case QMetaType::QVariantList: return varArray | 12;
    default: break;
    }
    if (id == qMetaTypeId<VariantError>())
        return 10;
    return 12; // some other value: a plain Variant
}

int VariantDimensions(const QVariant &v)
{
    if (!isArray(v))
        return 0;
    const QVariantList list = v.toList();
    if (list.isEmpty())
        return 1;
    qsizetype length = -1;
    int inner = -1;
    for (const QVariant &element : list) {
        if (!isArray(element))
            return 1;
        const qsizetype n = element.toList().size();
        if (length >= 0 && n != length)
            return 1;
        length = n;
        const int d = VariantDimensions(element);
        inner = inner < 0 ? d : std::min(inner, d);
    }
    return 1 + inner;
}

QString VarTypeName(int typeCode)
{
    static const char *const names[] = {
        "Default", "Null",     "Smallint", "Integer", "Single",   "Double",   "Currency",
        "Date",    "OleStr",   "Dispatch", "Error",   "Boolean",  "Variant",  "Unknown",
        "Decimal", "Undefined", "ShortInt", "Byte",   "Word",     "LongWord", "Int64"};
    if (typeCode == varString)
        return QStringLiteral("string");
    const int base = typeCode & 0x0FFF;
    QString name = base <= 20 ? QString::fromLatin1(names[base]) : QString::number(base);
    if (typeCode & varArray)
        name = QStringLiteral("Array of %1").arg(name);
    return name;
}

QString VariantToStr(const QVariant &v, bool withType)
{
    QString text;
    const int type = VariantType(v);
    if (type & varArray) {
        text = VariantToText(v, QChar(), QChar(u'\r'));
    } else if (type == 1) {
        // Null: empty text
    } else if (type == 7) {
        QDateTime when;
        if (v.metaType().id() == QMetaType::QTime)
            when = QDateTime(QDate(1899, 12, 30), v.toTime());
        else if (v.metaType().id() == QMetaType::QDate)
            when = QDateTime(v.toDate(), QTime(0, 0));
        else
            when = v.toDateTime();
        text = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    } else if (type == 10) {
        text = QStringLiteral("Error($%1)").arg(QString::number(v.value<VariantError>().code, 16).toUpper());
    } else if (type == 11) {
        text = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    } else {
        text = v.toString();
    }
    if (withType)
        text = QStringLiteral("%1{%2}").arg(text, VarTypeName(type));
    return text;
}

namespace {

QString joinElements(const QVariantList &elements, QChar sep)
{
    QString text;
    for (const QVariant &e : elements)
        text += VariantToStr(e) + sep;
    if (!text.isEmpty())
        text.chop(1);
    return text;
}

} // namespace

QString VariantToText(const QVariant &v, QChar elemSep, QChar rowSep)
{
    if (!isArray(v))
        return VariantToStr(v);
    elemSep = orListSeparator(elemSep);
    rowSep = orListSeparator(rowSep);
    const int dims = VariantDimensions(v);
    const QVariantList list = v.toList();
    if (dims == 1)
        return joinElements(list, elemSep);
    if (dims == 2) {
        QString text;
        for (const QVariant &row : list)
            text += rowSep + u'[' + joinElements(row.toList(), elemSep) + u']';
        return text;
    }
    return QStringLiteral("Array Dim=%1").arg(dims);
}

} // namespace folioman::kit
