#pragma once
// The purge of a category's volumes marked for destruction (isdelete 1). A purged volume takes
// with it everything that would otherwise point at nothing: the records of the lower levels
// under it, their use rows (dbusingdetail), the registrations left without any row, and the
// attachment folders of every one of those records. A volume is held back, with everything
// under it, while it or one of its records is lent (EntityStatus 1 or more), lies in a
// basket, or belongs to a registration still being prepared.
#include <QList>
#include <QString>
#include <QStringList>

namespace folioman::client {

class TcDM;

struct PurgePlan
{
    QStringList tables;        // the category's levels from the volume table down
    QList<QList<int>> records; // per level: the records that go
    QList<int> refused;        // marked volumes held back
    QList<int> registrations;  // registrations holding use rows that go

    int volumes() const { return records.isEmpty() ? 0 : int(records.first().size()); }
    // One batch (one transaction on the server) deleting everything above.
    QString sql() const;
    // The attachment folders of the records that go.
    QStringList folders() const;
};

// Reads what a purge of table would take and hold back; with only, of those marked volumes
// alone (the ones the operator was asked about).
PurgePlan PlanPurge(TcDM &dm, const QString &table, const QList<int> *only = nullptr);

// Removes the folders that exist; answers the number removed.
int RemoveFolders(const QStringList &folders);

} // namespace folioman::client
