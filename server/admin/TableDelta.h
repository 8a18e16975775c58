#pragma once
// Applies the changes of a client dataset over one table keyed by row_id (the console's layout
// grid): all or nothing, values quoted, field names checked.
#include "Delta.h"

#include <QString>
#include <QStringList>

namespace folioman::mysql { class Connection; }

namespace folioman::admin {

// Answers the number of changes that failed (then none is kept); errors() of the last call
// tell why.
int applyTableDelta(mysql::Connection &c, const QString &table, const data::Delta &delta, QStringList *errors = nullptr);

// A value as an SQL literal: NULL, a bare number, a quoted text or a hexadecimal blob.
QString sqlLiteral(mysql::Connection &c, const QVariant &value);

} // namespace folioman::admin
