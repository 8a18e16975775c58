#include "StoreStatements.h"

#include "Delta.h"
#include "Error.h"
#include "RecordSearch.h"
#include "SqlText.h"
#include "TableDesc.h"

#include <map>

namespace folioman::client {

using folioman::kit::IsSqlIdentifier;
using folioman::kit::QuotedSql;

namespace {

int fieldIndex(const folioman::data::Delta &d, const QString &name)
{
    for (int i = 0; i < d.fields.size(); ++i)
        if (d.fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A document counts as lent at 1 or more; it keeps its state and its place whatever its volume
// does, and comes back to them on its return.
const QString NotLent = QStringLiteral("IFNULL(a.EntityStatus,-1)<1");

} // namespace

QString CheckedTableName(const QString &name)
{
    if (!IsSqlIdentifier(name))
        throw folioman::Error(QStringLiteral("无效的表名: ") + name.left(64));
    return name;
}

QString SqlIdList(const QList<int> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

QString StoreCategorySql(bool custody)
{
    return QStringLiteral(" SELECT a.tablename,a.content_desc,b.ImageIndex,b.class_desc,b.bitIndex   FROM   dbtableinfo  a "
                          "INNER JOIN dbclasslist b  ON a.classid=b.row_id  WHERE a.")
           + (custody ? QStringLiteral("entryflag") : QStringLiteral("volumeflag"))
           + QStringLiteral("=1 AND a.doctype=0   ORDER BY b.class_index ");
}

QString WorkListSettingsSql(const QString &table)
{
    return QStringLiteral(" SELECT a.tablename,a.groupfield,a.copyfield,a.keywordfield,a.keyworddescr ,b.childtable FROM "
                          "dbtableinfo a LEFT JOIN dbchildlist b  ON a.tablename=b.tablename  WHERE  a.tablename=")
           + QuotedSql(table);
}

QString WorkListSearchSql(const TTableDesc &t, const QString &text, const QString &filter)
{
    SearchParams p;
    p.base = FormalSearchBase(t.tablename);
    p.firstConnector = QStringLiteral(" AND ");
    p.nextConnector = QStringLiteral("AND");
    p.keywordFields = t.keywordfield;
    p.limit = false;
    QString sql = KeywordSearchSql(p, text);
    if (!filter.isEmpty())
        sql += (SearchWords(text).isEmpty() ? p.firstConnector : p.nextConnector) + filter;
    return sql + QStringLiteral(" LIMIT 2000 ");
}

QString StoreStateFilter(int itemIndex)
{
    if (itemIndex <= 0 || itemIndex > 3)
        return {};
    return QStringLiteral("(EntityStatus=") + QString::number(itemIndex - 2) + QLatin1Char(')');
}

QString RetentionFilter(const QString &retention)
{
    if (retention.isEmpty())
        return {};
    return QStringLiteral("(Retention=") + QuotedSql(retention) + QLatin1Char(')');
}

QList<SavedVolume> SavedVolumes(const folioman::data::Delta &delta)
{
    const int id = fieldIndex(delta, QStringLiteral("row_id"));
    const int status = fieldIndex(delta, QStringLiteral("EntityStatus"));
    const int place = fieldIndex(delta, QStringLiteral("WarehouseID"));
    QList<SavedVolume> out;
    if (id < 0)
        return out;
    for (const auto &c : delta.changes) {
        if (c.kind != folioman::data::ChangeKind::Modify)
            continue;
        auto value = [&](int field) {
            if (field < 0)
                return QVariant();
            return c.isAssigned(field) ? c.newValues.value(field) : c.oldValues.value(field);
        };
        SavedVolume v;
        v.rowId = c.oldValues.value(id).toInt();
        v.status = value(status).isNull() ? -1 : value(status).toInt();
        v.oldPlace = place < 0 ? QString() : c.oldValues.value(place).toString();
        v.newPlace = value(place).toString();
        out << v;
    }
    return out;
}

QString StoreFollowUpSql(const QString &table, const QString &childTable, const QList<SavedVolume> &volumes,
                         bool clearOut)
{
    if (volumes.isEmpty())
        return {};
    const QString t = CheckedTableName(table);
    const QString c = childTable.isEmpty() ? QString() : CheckedTableName(childTable);
    const QString join = QStringLiteral(" UPDATE   ") + c + QStringLiteral(" a INNER JOIN ") + t
                         + QStringLiteral(" b  ON a.pid=b.row_id  SET ");
    QList<int> all;
    // The places a volume's documents may follow, by the volume's old and new place: one
    // statement per pair of places rather than per volume.
    std::map<std::pair<QString, QString>, QList<int>> follow;
    std::map<std::pair<QString, QString>, QList<int>> cleared;
    for (const SavedVolume &v : volumes) {
        all << v.rowId;
        if (clearOut && v.status < 0)
            cleared[{v.oldPlace, v.newPlace}] << v.rowId;
        else
            follow[{v.oldPlace, v.newPlace}] << v.rowId;
    }
    auto samePlace = [](const QString &place) {
        return QStringLiteral("IFNULL(a.WarehouseID,'')=") + QuotedSql(place);
    };
    QString sql;
    if (!c.isEmpty()) {
        // A lent volume whose place was edited keeps its documents' states.
        sql += join + QStringLiteral("a.EntityStatus=b.EntityStatus WHERE b.row_id IN (") + SqlIdList(all)
               + QStringLiteral(") AND b.EntityStatus<1 AND ") + NotLent + QStringLiteral(";\n");
        for (const auto &[places, ids] : follow) {
            sql += join + QStringLiteral("a.WarehouseID=b.WarehouseID WHERE b.row_id IN (") + SqlIdList(ids)
                   + QStringLiteral(") AND ") + NotLent + QStringLiteral(" AND (IFNULL(a.WarehouseID,'')=''");
            if (places.first != places.second)
                sql += QStringLiteral(" OR ") + samePlace(places.first);
            sql += QStringLiteral(");\n");
        }
        for (const auto &[places, ids] : cleared)
            sql += join + QStringLiteral("a.WarehouseID='' WHERE b.row_id IN (") + SqlIdList(ids) + QStringLiteral(") AND ")
                   + NotLent + QStringLiteral(" AND (") + samePlace(places.first) + QStringLiteral(" OR ")
                   + samePlace(places.second) + QStringLiteral(");\n");
    }
    // The volumes' own places last: the documents' statements above compare with the places
    // the volumes had.
    for (const auto &[places, ids] : cleared)
        sql += QStringLiteral(" UPDATE ") + t + QStringLiteral(" SET WarehouseID='' WHERE row_id IN (") + SqlIdList(ids)
               + QStringLiteral(") AND EntityStatus=-1;\n");
    return sql;
}

QString ActiveUseCondition(const QString &table, const QString &alias)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM dbusingdetail d LEFT JOIN dbusingregist r ON r.row_id=d.regrowid "
                          "WHERE d.tablename=")
           + QuotedSql(table) + QStringLiteral(" AND d.srowid=") + alias
           + QStringLiteral(".row_id AND (d.regrowid=-1 OR r.status<0 OR (d.status=1 AND r.UsingType=1)))");
}

} // namespace folioman::client
