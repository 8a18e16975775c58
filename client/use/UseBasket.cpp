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
        fields << SqlIdentifier(f.trimmed());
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
    return code == DuplicateKey ? CollectResult::AlreadyInBasket : CollectResult::NotAvailable;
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

namespace folioman::client {

QString ConfirmUseStatement(int usingType, int regRowId, const QString &account)
{
    const QString r = QString::number(regRowId);
    QString sql = QStringLiteral(" UPDATE dbusingdetail SET status=1, regrowid=") + r
        + QStringLiteral(" WHERE regrowid=-1 AND status=0  ") + QStringLiteral(" AND  accid=") + QuotedSql(account)
        + QLatin1Char(';');
    if (usingType == 1)
        sql += QStringLiteral(" call setEntityStatus(") + r + QStringLiteral(",1);");
    // Only the account's registration in preparation is confirmed, and only once.
    return sql + QStringLiteral(" UPDATE dbusingregist SET status=1 ") + QStringLiteral(" WHERE row_id=") + r
        + QStringLiteral(" AND status=-1 AND accid=") + QuotedSql(account);
}

QStringList UnavailableBasketRecords(TcDM &dm, const QString &account)
{
    const QString basket = QStringLiteral(" FROM dbusingdetail d WHERE d.regrowid=-1 AND d.status=0 AND d.accid=")
        + QuotedSql(account);
    folioman::data::DataPacket tables;
    dm.QueryData(QStringLiteral(" SELECT DISTINCT d.tablename") + basket, tables);
    QStringList numbers;
    for (const auto &row : tables.rows) {
        const QString table = row.value(0).toString();
        folioman::data::DataPacket out;
        if (!IsSqlIdentifier(table)) {
            dm.QueryData(QStringLiteral(" SELECT d.ArchiveNo") + basket + QStringLiteral(" AND d.tablename=")
                             + QuotedSql(table),
                         out);
        } else {
            dm.QueryData(QStringLiteral(" SELECT d.ArchiveNo FROM dbusingdetail d LEFT JOIN ") + SqlIdentifier(table)
                             + QStringLiteral(" e ON e.row_id=d.srowid WHERE d.regrowid=-1 AND d.status=0 AND d.accid=")
                             + QuotedSql(account) + QStringLiteral(" AND d.tablename=") + QuotedSql(table)
                             + QStringLiteral(" AND (e.row_id IS NULL OR e.EntityStatus<>0) ORDER BY d.ArchiveNo"),
                         out);
        }
        for (const auto &r : out.rows)
            numbers << r.value(0).toString();
    }
    return numbers;
}

QString ReturnStatement(int regRowId, const QString &account)
{
    const QString r = QString::number(regRowId);
    const QString acc = QuotedSql(account);
    // The rows still out for the same records are those of registrations (regrowid above 0):
    // another account's return basket row of the record (regrowid -1, status 1) must not turn
    // into a row of that account's collection basket.
    return QStringLiteral(" UPDATE dbusingdetail SET status=0,regrowid=") + r
        + QStringLiteral(" WHERE regrowid=-1 AND status=1 ") + QStringLiteral(" AND  accid=") + acc + QLatin1Char(';')
        + QStringLiteral(" UPDATE dbusingdetail a INNER JOIN  (select * from dbusingdetail where regrowid=") + r
        + QStringLiteral(")as b ") + QStringLiteral(" ON a.tablename=b.tablename AND a.srowid=b.srowid ")
        + QStringLiteral(" SET a.status=0,a.RevatTime=now() ") + QStringLiteral(" WHERE a.status=1 AND a.regrowid>0 ;")
        + QStringLiteral(" call setDocStatus(") + r + QStringLiteral(",0);")
        + QStringLiteral(" UPDATE dbusingregist SET status=0 ") + QStringLiteral(" WHERE row_id=") + r
        + QStringLiteral(" AND accid=") + acc;
}

} // namespace folioman::client
