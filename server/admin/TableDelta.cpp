#include "TableDelta.h"

#include "Connection.h"
#include "Error.h"
#include "RecordWriter.h"

#include <algorithm>

namespace folioman::admin {

int applyTableDelta(mysql::Connection &c, const QString &table, const data::Delta &delta, QStringList *errors)
{
    QStringList texts;
    int failed = 0;
    try {
        failed = mysql::RecordWriter(c, table).applyDelta(delta, &texts);
    } catch (const Error &e) {
        texts = QStringList{e.text()};
        failed = int(std::max<qsizetype>(1, delta.changes.size()));
    }
    if (errors)
        *errors = texts;
    return failed;
}

} // namespace folioman::admin
