#pragma once
// Applies the changes of a client dataset over one table keyed by row_id (the console's grids):
// all or nothing, written by the one record writer (mysql::RecordWriter).
#include "Delta.h"

#include <QString>
#include <QStringList>

namespace folioman::mysql { class Connection; }

namespace folioman::admin {

// Answers the number of changes that failed (then none is kept); errors tell why. When the
// delta could not be applied at all (no such table, the database broke the transaction off),
// every change counts as failed and errors holds the one reason.
int applyTableDelta(mysql::Connection &c, const QString &table, const data::Delta &delta, QStringList *errors = nullptr);

} // namespace folioman::admin
