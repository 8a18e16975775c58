#include "VolumeUse.h"

#include "DataPacket.h"
#include "SqlText.h"
#include "cDM.h"

namespace folioman::client {

using folioman::kit::QuotedSql;
using folioman::kit::SqlIdentifier;

QString VolumeInUseSql(const QString &table, int rowId)
{
    const QString id = QString::number(rowId);
    return QStringLiteral(" SELECT (SELECT COUNT(*) FROM ") + SqlIdentifier(table) + QStringLiteral(" WHERE row_id=") + id
        + QStringLiteral(" AND EntityStatus=1) + (SELECT COUNT(*) FROM dbusingdetail d LEFT JOIN dbusingregist r"
                         " ON r.row_id=d.regrowid WHERE d.tablename=")
        + QuotedSql(table) + QStringLiteral(" AND d.srowid=") + id
        + QStringLiteral(" AND (d.regrowid=-1 OR r.status<0)) AS holds ");
}

bool VolumeInUse(TcDM &dm, const QString &table, int rowId)
{
    folioman::data::DataPacket p;
    dm.QueryData(VolumeInUseSql(table, rowId), p);
    return p.rows.value(0).value(0).toInt() > 0;
}

QString VolumeInUseText(const QString &action)
{
    return QStringLiteral("该案卷已借出，或在收藏、借阅登记中，不能") + action + QStringLiteral("！");
}

QString UnknitSql(const QString &volumeTable, const QString &childTable, int volumeId)
{
    const QString id = QString::number(volumeId);
    return QStringLiteral(" DELETE FROM ") + SqlIdentifier(volumeTable) + QStringLiteral(" WHERE row_id=") + id
        + QStringLiteral("; ") + QStringLiteral(" UPDATE ") + SqlIdentifier(childTable)
        + QStringLiteral(" SET combine=0,pid=0") + QStringLiteral(" WHERE pid=") + id + QStringLiteral("; ");
}

} // namespace folioman::client
