#pragma once
// Variants as text, for logs, messages and report variables.
//
// The routines speak in variant type codes; a QVariant maps to them as follows:
//   invalid QVariant or std::nullptr_t     1  Null (the data layer's Null is an invalid QVariant)
//   qint16 2 Smallint, int 3 Integer, float 4 Single, double 5 Double,
//   QDateTime, QDate, QTime                7  Date
//   QString                                8  OleStr
//   QObject *                              9  Dispatch
//   VariantError                           10 Error
//   bool 11 Boolean, qint8 16 ShortInt, quint8 17 Byte, quint16 18 Word, uint 19 LongWord,
//   qlonglong 20 Int64, qulonglong 21
//   QByteArray                             256 string (a byte string)
//   QVariantList                           0x2000 | 12 (array of Variant)
// Code 0 (Empty) and 6 (Currency) have no QVariant form. Arrays are QVariantList: one
// dimension is a list of elements; a list whose elements are all lists of one length is one
// dimension more (two dimensions: a list of rows of equal length, the rows being the first
// dimension).
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace folioman::kit {

struct VariantError
{
    quint32 code = 0;
};

inline constexpr int varArray = 0x2000;
inline constexpr int varString = 0x0100;

// The variant type code of v, by the table above.
int VariantType(const QVariant &v);
// The number of dimensions of an array variant (0 when v is not one).
int VariantDimensions(const QVariant &v);

// "string" for 256; else the name of the low 12 bits ("Default", "Null", "Smallint" ... up to
// 20, "Int64"), codes above 20 as their number; "Array of %s" when the array flag is set.
QString VarTypeName(int typeCode);

// Arrays through VariantToText(v, 0, '\r'); Empty and Null give ""; dates as
// "yyyy-MM-dd HH:mm:ss.zzz" (a time alone on the day 1899-12-30); errors as "Error($%X)";
// anything else as QVariant's text. withType appends "{type name}".
QString VariantToStr(const QVariant &v, bool withType = false);

// Arrays joined by elemSep, two dimensions as rowSep "[" row "]" per row; more dimensions as
// "Array Dim=n". A separator of 0 stands for the list separator ",".
QString VariantToText(const QVariant &v, QChar elemSep, QChar rowSep);

} // namespace folioman::kit

Q_DECLARE_METATYPE(folioman::kit::VariantError)
