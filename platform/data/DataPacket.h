#pragma once
// A data packet: the field descriptions and the rows of a result set, as the server hands it
// to the client and the client dataset loads it. Values: an invalid QVariant is Null;
// integer -> int, largeint -> qint64, float and bcd -> double, string and memo -> QString,
// blob -> QByteArray, date -> QDate, time -> QTime, datetime -> QDateTime, boolean -> bool.
#include <QList>
#include <QString>
#include <QVariant>

namespace folioman::data {

enum class FieldType { Integer, LargeInt, Float, Bcd, String, Memo, Blob, Date, Time, DateTime, Boolean };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0;          // characters for string fields, 0 otherwise
    bool required = false;
    bool readOnly = false;
    bool autoInc = false;
    bool key = false;      // part of the table's primary key
    QString table;         // the base table the column comes from, when known
};

using Row = QList<QVariant>;

struct DataPacket
{
    QList<FieldDef> fields;
    QList<Row> rows;

    int fieldIndex(const QString &name) const; // without regard to case; -1 when absent
};

} // namespace folioman::data
