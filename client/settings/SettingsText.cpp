#include "SettingsText.h"

#include "ClientDataSet.h"
#include "Error.h"
#include "SqlText.h"
#include "cDM.h"

#include <QStringList>

namespace folioman::client {
using namespace folioman::kit;

QString NormaliseSysValue(QString text)
{
    text.replace(QStringLiteral("，"), QStringLiteral(","));
    // A typed line break arrives as "\r\n", "\r" or "\n" depending on the editor; each counts
    // as one break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    text.replace(QChar('\n'), QChar('\r'));
    text.replace(QStringLiteral(";\r"), QStringLiteral(";"));
    text.replace(QChar('\r'), QChar(';'));
    return text;
}

bool IsFixedField(const QString &field, const QString &fixedText)
{
    return !field.isEmpty() && fixedText.contains(field, Qt::CaseInsensitive);
}

QString CollectFlaggedFieldsSql(const QString &table, const QString &flag)
{
    static const QStringList flags{QStringLiteral("allowquery"), QStringLiteral("allowcopy"),
                                   QStringLiteral("allowgroup")};
    if (!flags.contains(flag))
        throw folioman::Error(QStringLiteral("Unknown flag column %1").arg(flag));
    // Ordered by dorder so that the lists follow the layout's field order, not the order the
    // server happens to read the rows in.
    return QStringLiteral(" select tablename,group_concat( gfield ORDER BY dorder separator \",\") AS `keyWordfield`,"
                          " group_concat( gdescription ORDER BY dorder separator \",\") AS `keyWordDescr`"
                          "  from dbugridinterface  where tablename = ")
        + QuotedSql(table) + QStringLiteral(" and ") + flag + QStringLiteral(" = 1 group by tablename  ");
}

FlaggedFields CollectFlaggedFields(TcDM &dm, const QString &table, const QString &flag)
{
    folioman::data::TClientDataSet cds;
    dm.QueryData(CollectFlaggedFieldsSql(table, flag), cds);
    FlaggedFields out;
    if (cds.isEmpty())
        return out;
    cds.first();
    out.fields = cds.fieldByName(QStringLiteral("keyWordfield"))->asString();
    out.captions = cds.fieldByName(QStringLiteral("keyWordDescr"))->asString();
    return out;
}

QString DictionaryLayoutSql(const QString &cvalue, int dfstyle, const QString &gfield)
{
    return QStringLiteral(" UPDATE dbugridinterface  SET picklist= ") + QuotedSql(cvalue)
        + QStringLiteral(" ,dfstyle=") + QString::number(dfstyle) + QStringLiteral(" WHERE gfield=")
        + QuotedSql(gfield);
}

QString TableInfoUpdateSql(const QString &column, const QString &value, const QString &table)
{
    return QStringLiteral(" UPDATE dbtableinfo  SET  ") + SqlIdentifier(column).mid(1).chopped(1)
        + QStringLiteral("=") + QuotedSql(value) + QStringLiteral(" WHERE tablename=") + QuotedSql(table);
}

} // namespace folioman::client
