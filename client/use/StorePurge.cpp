#include "StorePurge.h"

#include "AttachStore.h"

#include "DataPacket.h"
#include "Error.h"
#include "SqlText.h"
#include "StoreStatements.h"
#include "TableChain.h"
#include "cDM.h"

#include <QDir>
#include <QSet>

#include <map>

namespace folioman::client {

using folioman::kit::QuotedSql;

PurgePlan PlanPurge(TcDM &dm, const QString &table, const QList<int> *only)
{
    PurgePlan plan;
    plan.tables = folioman::kit::WalkTableChain(CheckedTableName(table), [&dm](const QString &t) {
        folioman::data::DataPacket p;
        dm.QueryData(folioman::kit::ChildLinkSql(QuotedSql(t)), p);
        const QString child = p.rows.isEmpty() ? QString() : p.rows.first().value(1).toString().trimmed();
        return child.isEmpty() ? QString() : CheckedTableName(child);
    });

    // Every record of the levels below a marked volume, with the volume it belongs to.
    QList<std::map<int, int>> rootOf;
    QSet<int> asked;
    if (only)
        asked = QSet<int>(only->begin(), only->end());
    {
        folioman::data::DataPacket p;
        dm.QueryData(QStringLiteral(" SELECT row_id FROM ") + plan.tables.first() + QStringLiteral(" WHERE isdelete=1 "), p);
        std::map<int, int> level;
        for (const auto &row : p.rows) {
            const int id = row.value(0).toInt();
            if (!only || asked.contains(id))
                level[id] = id;
        }
        rootOf << level;
    }
    for (int k = 1; k < plan.tables.size(); ++k) {
        std::map<int, int> level;
        QList<int> parents;
        for (const auto &[id, root] : rootOf.last())
            parents << id;
        if (!parents.isEmpty()) {
            folioman::data::DataPacket p;
            dm.QueryData(QStringLiteral(" SELECT row_id,pid FROM ") + plan.tables.at(k) + QStringLiteral(" WHERE pid IN (")
                             + SqlIdList(parents) + QStringLiteral(")"),
                         p);
            for (const auto &row : p.rows)
                level[row.value(0).toInt()] = rootOf.last().at(row.value(1).toInt());
        }
        rootOf << level;
    }

    // Volumes with a lent record or a record still in use anywhere below them stay.
    QSet<int> refused;
    for (int k = 0; k < plan.tables.size(); ++k) {
        QList<int> level;
        for (const auto &[id, root] : rootOf.at(k))
            level << id;
        if (level.isEmpty())
            continue;
        folioman::data::DataPacket p;
        dm.QueryData(QStringLiteral(" SELECT v.row_id FROM ") + plan.tables.at(k) + QStringLiteral(" v WHERE v.row_id IN (")
                         + SqlIdList(level) + QStringLiteral(") AND (IFNULL(v.EntityStatus,-1)>=1 OR ")
                         + ActiveUseCondition(plan.tables.at(k), QStringLiteral("v")) + QStringLiteral(")"),
                     p);
        for (const auto &row : p.rows)
            refused.insert(rootOf.at(k).at(row.value(0).toInt()));
    }
    for (int id : refused)
        plan.refused << id;
    std::sort(plan.refused.begin(), plan.refused.end());

    QStringList useRows;
    for (int k = 0; k < plan.tables.size(); ++k) {
        QList<int> level;
        for (const auto &[id, root] : rootOf.at(k))
            if (!refused.contains(root))
                level << id;
        if (!level.isEmpty())
            useRows << QStringLiteral("(tablename=") + QuotedSql(plan.tables.at(k)) + QStringLiteral(" AND srowid IN (")
                           + SqlIdList(level) + QStringLiteral("))");
        plan.records << level;
    }
    if (!useRows.isEmpty()) {
        folioman::data::DataPacket p;
        dm.QueryData(QStringLiteral(" SELECT DISTINCT regrowid FROM dbusingdetail WHERE regrowid<>-1 AND (")
                         + useRows.join(QStringLiteral(" OR ")) + QStringLiteral(")"),
                     p);
        for (const auto &row : p.rows)
            plan.registrations << row.value(0).toInt();
    }
    return plan;
}

QString PurgePlan::sql() const
{
    if (volumes() == 0)
        return {};
    QString sql;
    for (int k = int(records.size()) - 1; k >= 0; --k) {
        if (records.at(k).isEmpty())
            continue;
        sql += QStringLiteral(" DELETE FROM dbusingdetail WHERE tablename=") + QuotedSql(tables.at(k))
               + QStringLiteral(" AND srowid IN (") + SqlIdList(records.at(k)) + QStringLiteral(");\n");
        if (k > 0)
            sql += QStringLiteral(" DELETE FROM ") + tables.at(k) + QStringLiteral(" WHERE row_id IN (") + SqlIdList(records.at(k))
                   + QStringLiteral(");\n");
    }
    if (!registrations.isEmpty())
        sql += QStringLiteral(" DELETE FROM dbusingregist WHERE row_id IN (") + SqlIdList(registrations)
               + QStringLiteral(") AND status>=0 AND NOT EXISTS (SELECT 1 FROM dbusingdetail d WHERE "
                                "d.regrowid=dbusingregist.row_id);\n");
    sql += QStringLiteral(" DELETE FROM ") + tables.first() + QStringLiteral(" WHERE isdelete=1 AND row_id IN (")
           + SqlIdList(records.first()) + QStringLiteral(");\n");
    return sql;
}

QStringList PurgePlan::folders() const
{
    QStringList out;
    for (int k = 0; k < records.size(); ++k)
        for (int id : records.at(k))
            out << RecordFolder(tables.at(k), id);
    return out;
}

int RemoveFolders(const QStringList &folders)
{
    int removed = 0;
    for (const QString &f : folders) {
        QDir d(f);
        if (d.exists() && d.removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace folioman::client
