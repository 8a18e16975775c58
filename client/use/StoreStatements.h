#pragma once
// The statements of the storeroom, appraisal and purge pages: their category lists, the
// searches of their work lists, the follow-up that carries a volume's storeroom state and
// place to its documents, and the purge of the volumes marked for destruction together with
// everything that hangs on them.
#include <QList>
#include <QString>
#include <QStringList>

namespace folioman::data { struct Delta; }

namespace folioman::client {

struct TTableDesc;

// A table name from the configuration, checked to be a plain name before it goes into SQL
// bare; throws folioman::Error otherwise.
QString CheckedTableName(const QString &name);
// Row ids as a comma-separated list for IN (...).
QString SqlIdList(const QList<int> &ids);

// The categories of the storeroom lists (volume levels) or of the custody lists (entry
// levels), in catalogue order: tablename, content_desc, ImageIndex, class_desc, bitIndex.
QString StoreCategorySql(bool custody);

// The settings a work list reads for its table.
QString WorkListSettingsSql(const QString &table);

// A work list's search: the formal archive's records of t.tablename whose keyword fields hold
// every word of text, narrowed by filter (a condition such as "(EntityStatus=0)", or empty),
// at most 2000 rows.
QString WorkListSearchSql(const TTableDesc &t, const QString &text, const QString &filter);
// The storeroom filter of the state choice: 0 all, 1 not in the storeroom, 2 in it, 3 lent.
QString StoreStateFilter(int itemIndex);
// The appraisal filter of a retention period; empty for every period.
QString RetentionFilter(const QString &retention);

// One volume a storeroom list has just saved: its state after the save and its storage place
// before and after it.
struct SavedVolume
{
    int rowId = 0;
    int status = -1;
    QString oldPlace;
    QString newPlace;
};
// The volumes of a storeroom list's change log.
QList<SavedVolume> SavedVolumes(const folioman::data::Delta &delta);

// The follow-up of a storeroom save, for the saved volumes only: their documents that are not
// lent take the volume's state; a document whose place is empty or was its volume's keeps
// following the volume's place, a place given to the document alone stays. With clearOut the
// places of volumes now out of the storeroom are cleared, with their documents' that followed
// them (a level without documents has only its volumes' places cleared). Empty when there is
// nothing to do.
QString StoreFollowUpSql(const QString &table, const QString &childTable, const QList<SavedVolume> &volumes,
                         bool clearOut);

// The use rows that hold a record back from the purge: in a basket, in a registration being
// prepared, or lent and not returned. For table alias v.
QString ActiveUseCondition(const QString &table, const QString &alias);

} // namespace folioman::client
