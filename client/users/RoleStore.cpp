#include "RoleStore.h"

#include "ClientData.h"
#include "Error.h"

using namespace folioman::data;

namespace folioman::client {
using namespace folioman::kit;

const QString TRoleStore::ListSql = QStringLiteral(" SELECT * FROM dbrole  ORDER BY seqno ");

namespace {

// The order roles count in: by seqno, rows not numbered yet (new ones, seqno 0) last.
const QString RoleOrder = QStringLiteral("ORDER BY seqno<=0, seqno, row_id");

QString literal(const FieldDef &def, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (def.type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        return QString::number(v.toLongLong());
    default:
        return QuotedSql(v.toString());
    }
}

// A mask column rewritten from old role positions to new ones; 0 (no role) and -1 (every
// role) keep their meaning as they are. A mask holds 31 roles at most.
QString remapSql(const QString &table, const QString &column)
{
    return QStringLiteral("UPDATE %1 SET %2 = (SELECT COALESCE(SUM(1 << m.newbit), 0) FROM tmp_rolemap m"
                          " WHERE m.oldbit < 31 AND m.newbit < 31 AND (%1.%2 >> m.oldbit) & 1 = 1)"
                          " WHERE %2 NOT IN (0, -1);")
        .arg(table, column);
}

// A record whose every role is removed would count as open to all (permits 0): such a save is
// refused as a whole instead.
QString keepRecordsClosedSql(const QString &table)
{
    return QStringLiteral("BEGIN NOT ATOMIC IF EXISTS (SELECT 1 FROM %1 WHERE permits NOT IN (0, -1) AND NOT EXISTS"
                          " (SELECT 1 FROM tmp_rolemap m WHERE m.oldbit < 31 AND m.newbit < 31 AND (%1.permits >> m.oldbit) & 1 = 1))"
                          " THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = %2; END IF; END;")
        .arg(table, QuotedSql(TRoleStore::RoleInUseText));
}

} // namespace

const QString TRoleStore::RoleInUseText = QStringLiteral("角色仍被预归档条目使用,不能删除!");

QString TRoleStore::saveSql(const Delta &delta, const QStringList &recordTables)
{
    int id = -1, desc = -1;
    for (int i = 0; i < delta.fields.size(); ++i) {
        if (delta.fields.at(i).name.compare(QLatin1String("row_id"), Qt::CaseInsensitive) == 0)
            id = i;
        else if (delta.fields.at(i).name.compare(QLatin1String("description"), Qt::CaseInsensitive) == 0)
            desc = i;
    }
    if (id < 0 || desc < 0)
        throw folioman::Error(QStringLiteral("角色列表缺少 row_id 或 description 字段"));

    QStringList sql;
    sql << QStringLiteral("DROP TEMPORARY TABLE IF EXISTS tmp_roleold, tmp_rolemap;")
        << QStringLiteral("CREATE TEMPORARY TABLE tmp_roleold ENGINE=MEMORY SELECT row_id, ROW_NUMBER() OVER (")
               + RoleOrder + QStringLiteral(") - 1 AS oldbit FROM dbrole;");
    for (const DeltaChange &c : delta.changes) {
        switch (c.kind) {
        case ChangeKind::Delete:
            sql << QStringLiteral("DELETE FROM dbrole WHERE row_id=") + literal(delta.fields.at(id), c.oldValues.value(id))
                       + QLatin1Char(';');
            break;
        case ChangeKind::Modify:
            if (c.isAssigned(desc))
                sql << QStringLiteral("UPDATE dbrole SET description=") + QuotedSql(c.newValues.value(desc).toString())
                           + QStringLiteral(" WHERE row_id=") + literal(delta.fields.at(id), c.oldValues.value(id))
                           + QLatin1Char(';');
            break;
        case ChangeKind::Insert:
            sql << QStringLiteral("INSERT INTO dbrole (description, seqno, permits) VALUES (")
                       + QuotedSql(c.isAssigned(desc) ? c.newValues.value(desc).toString() : QString())
                       + QStringLiteral(", 0, 0);");
            break;
        }
    }
    sql << QStringLiteral("UPDATE dbrole a JOIN (SELECT row_id, ROW_NUMBER() OVER (") + RoleOrder
               + QStringLiteral(") AS n FROM dbrole) b ON a.row_id=b.row_id SET a.seqno=b.n, a.permits=POW(2,b.n);")
        << QStringLiteral("CREATE TEMPORARY TABLE tmp_rolemap ENGINE=MEMORY SELECT o.oldbit, r.seqno - 1 AS newbit"
                          " FROM tmp_roleold o JOIN dbrole r ON r.row_id=o.row_id;")
        << remapSql(QStringLiteral("dboper"), QStringLiteral("user_able3"));
    for (const QString &t : recordTables) {
        sql << keepRecordsClosedSql(SqlIdentifier(t));
        sql << remapSql(SqlIdentifier(t), QStringLiteral("permits"));
    }
    sql << QStringLiteral("DROP TEMPORARY TABLE tmp_roleold, tmp_rolemap;");
    return sql.join(QLatin1Char('\n'));
}

QStringList TRoleStore::recordTables()
{
    const DataPacket p = m_data.QueryData(QStringLiteral(
        "SELECT TABLE_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE()"
        " AND COLUMN_NAME='permits' AND TABLE_NAME<>'dbrole' ORDER BY TABLE_NAME"));
    QStringList tables;
    for (const auto &row : p.rows)
        tables << row.value(0).toString();
    return tables;
}

bool TRoleStore::save(const Delta &delta)
{
    m_errorCode = 0;
    const QString sql = saveSql(delta, recordTables());
    m_data.ExecCommand(sql, m_errorCode);
    return m_errorCode == 0;
}

} // namespace folioman::client
