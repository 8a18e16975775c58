#pragma once
// A delta: the changes a client dataset collected since its data was loaded or its change log
// was last merged, as the server applies them.
#include "DataPacket.h"

#include <QList>

namespace folioman::data {

enum class ChangeKind { Insert, Modify, Delete };

struct DeltaChange
{
    ChangeKind kind = ChangeKind::Modify;
    Row oldValues;         // modify, delete: the record as it was loaded; empty for an insert
    Row newValues;         // insert, modify: the new values; empty for a delete
    QList<bool> assigned;  // insert, modify: which entries of newValues were assigned

    bool isAssigned(int field) const { return field < assigned.size() && assigned.at(field); }
};

struct Delta
{
    QList<FieldDef> fields;
    QList<DeltaChange> changes;
};

} // namespace folioman::data
