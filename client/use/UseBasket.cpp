#include "UseBasket.h"

#include "ClientGlobals.h"
#include "SqlText.h"
#include "cDM.h"

#include <QDateTime>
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
    // Only the tables of the archive levels hold records; any other name is not looked into.
    folioman::data::DataPacket tables;
    dm.QueryData(QStringLiteral(" SELECT DISTINCT d.tablename, t.tablename AS known FROM dbusingdetail d LEFT JOIN "
                                "dbtableinfo t ON t.tablename=d.tablename WHERE d.regrowid=-1 AND d.status=0 AND d.accid=")
                     + QuotedSql(account),
                 tables);
    QStringList numbers;
    for (const auto &row : tables.rows) {
        const QString table = row.value(0).toString();
        const bool known = !row.value(1).isNull() && IsSqlIdentifier(table);
        QString sql = QStringLiteral(" SELECT d.ArchiveNo") + basket + QStringLiteral(" AND d.tablename=") + QuotedSql(table);
        if (known)
            sql = QStringLiteral(" SELECT d.ArchiveNo FROM dbusingdetail d LEFT JOIN ") + SqlIdentifier(table)
                + QStringLiteral(" e ON e.row_id=d.srowid WHERE d.regrowid=-1 AND d.status=0 AND d.accid=")
                + QuotedSql(account) + QStringLiteral(" AND d.tablename=") + QuotedSql(table)
                + QStringLiteral(" AND (e.row_id IS NULL OR e.EntityStatus<>0)");
        folioman::data::DataPacket out;
        dm.QueryData(sql + QStringLiteral(" ORDER BY d.ArchiveNo"), out);
        for (const auto &r : out.rows)
            numbers << r.value(0).toString();
    }
    return numbers;
}

QStringList ReturnedBasketRecords(TcDM &dm, const QString &account)
{
    folioman::data::DataPacket out;
    dm.QueryData(QStringLiteral(" SELECT d.ArchiveNo FROM dbusingdetail d WHERE d.regrowid=-1 AND d.status=1 AND d.accid=")
                     + QuotedSql(account)
                     + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM dbusingdetail o INNER JOIN dbusingregist g ON "
                                      "g.row_id=o.regrowid WHERE o.tablename=d.tablename AND o.srowid=d.srowid AND "
                                      "o.status=1 AND g.status=1 AND g.UsingType=1) ORDER BY d.ArchiveNo"),
                 out);
    QStringList numbers;
    for (const auto &r : out.rows)
        numbers << r.value(0).toString();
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

namespace folioman::client {

int SavePreparedRegistration(TcDM &dm, folioman::data::TClientDataSet &registration, int status)
{
    const TUserRec &user = Globals().CurrentUser;
    auto field = [&](const char *name) { return registration.fieldByName(QString::fromLatin1(name)); };
    registration.edit();
    field("oper")->setAsString(user.user_oper);
    // The registration in preparation is found again by the account, never by the full name.
    field("accid")->setAsString(user.account);
    field("regDate")->setAsDateTime(QDateTime::currentDateTime());
    if (status == -2)
        field("status")->setAsInteger(status);
    registration.post();
    if (registration.changeCount() > 0) {
        const int result = dm.ApplyRow(QStringLiteral("dbusingregist"), registration.delta(), QStringLiteral("row_id"));
        // A refused change keeps its log, so that the next save sends it again.
        if (result < 0)
            return field("row_id")->asInteger();
        dm.QueryData(PreparedRegistrationStatement(status, user.account), registration);
    }
    return registration.isEmpty() ? 0 : field("row_id")->asInteger();
}

} // namespace folioman::client
