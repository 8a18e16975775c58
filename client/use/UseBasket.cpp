#include "UseBasket.h"

#include "ClientGlobals.h"
#include "SqlText.h"
#include "cDM.h"

#include <QStringList>

namespace folioman::client {
using namespace folioman::kit;

namespace {
constexpr int DuplicateKey = 1062;
}

QString CollectStatement(const QString &table, const QString &typicalFields, int rowId,
                         const QString &account)
{
    QStringList fields;
    for (const QString &f : typicalFields.split(',', Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            fields << SqlIdentifier(f.trimmed());
    if (fields.isEmpty())
        fields << QStringLiteral("''"); // concat_ws needs an argument after its separator
    const QString name = SqlIdentifier(table);
    return QStringLiteral(" INSERT INTO dbusingdetail(ArchiveNo,typicalfield,srowid,tablename,accid) "
                          "SELECT ArchiveNo,concat_ws(\"|\",")
        + fields.join(',') + QStringLiteral("),row_id,") + QuotedSql(table) + ','
        + QuotedSql(account) + QStringLiteral(" FROM   ") + name + QStringLiteral(" WHERE  row_id=")
        + QString::number(rowId) + QStringLiteral(" AND   EntityStatus =0 ");
}

CollectResult CollectRecord(TcDM &dm, const QString &table, const QString &typicalFields,
                            int rowId, const QString &account)
{
    int code = 0;
    const int rows = dm.ExecCommand(CollectStatement(table, typicalFields, rowId, account), code);
    if (rows > 0) {
        Globals().RefreshPending = true;
        return CollectResult::Collected;
    }
    if (code == 0)
        return CollectResult::NotAvailable;
    return code == DuplicateKey ? CollectResult::AlreadyInBasket : CollectResult::Failed;
}

QString BasketCountStatement(const QString &account)
{
    return QStringLiteral(" SELECT status, count(*)as nCount FROM dbusingdetail   WHERE regrowid =-1 "
                          "AND (status=0 OR status=1)    AND  accid=")
        + QuotedSql(account) + QStringLiteral(" GROUP BY status ");
}

QString PreparedRegistrationStatement(int status, const QString &account)
{
    return QStringLiteral(" SELECT *  FROM  dbusingregist  WHERE status=") + QString::number(status)
        + QStringLiteral(" AND accid=") + QuotedSql(account);
}

} // namespace folioman::client
