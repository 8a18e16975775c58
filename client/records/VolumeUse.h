#pragma once
// What holds a volume in place: a volume that is lent, lies in a user's basket or belongs to a
// registration still being prepared must not be deleted or taken apart, or the basket and the
// registration would point at a record that is gone. Closed registrations are history and do
// not hold it.
#include <QString>

namespace folioman::client {

class TcDM;

// One row, one count: how many of those holds the record rowId of table has.
QString VolumeInUseSql(const QString &table, int rowId);
bool VolumeInUse(TcDM &dm, const QString &table, int rowId);

// The refusal's toast, for the action refused ("删除", "拆卷").
QString VolumeInUseText(const QString &action);

// Takes volume volumeId of volumeTable apart: the volume row goes and its documents in
// childTable return to "not combined" (combine 0, pid 0, the column's value for "in no volume").
// The server runs the text as one transaction.
QString UnknitSql(const QString &volumeTable, const QString &childTable, int volumeId);

} // namespace folioman::client
