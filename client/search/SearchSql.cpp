#include "SearchSql.h"

#include "Error.h"
#include "RecordSearch.h"
#include "SqlText.h"

namespace folioman::client {

namespace {

// Table and order names come from dbtableinfo rows and are written into SQL bare.
QString checkedName(const QString &name)
{
    if (!folioman::kit::IsSqlIdentifier(name))
        throw folioman::Error(QStringLiteral("无效的字段名: ") + name.left(64));
    return name;
}

} // namespace

QString SearchCatalogueSql()
{
    return QStringLiteral(
        " SELECT a.tablename,a.class_desc,a.ImageIndex,a.bitindex ,b.content_desc,b.keywordfield,b.keyworddescr,"
        "b.entity_unit,b.canusing,b.typicalfield  FROM dbclasslist a INNER JOIN dbtableinfo  b  ON "
        "a.tablename=b.tablename  WHERE a.tablename<>'' AND  a.class_index >=0 AND b.doctype<=1  ORDER BY class_index ");
}

QString SearchScope()
{
    return QStringLiteral("archiving=-1");
}

QString SearchLevelSql(const TTableDesc &level, const QString &text)
{
    SearchParams p;
    p.base = QStringLiteral(" SELECT *  FROM     ") + checkedName(level.tablename) + QStringLiteral(" WHERE ")
             + SearchScope() + QLatin1Char(' ');
    p.firstConnector = QStringLiteral(" AND ");
    p.nextConnector = QStringLiteral(" AND ");
    p.keywordFields = level.keywordfield;
    p.orderField = level.orderField;
    p.limit = true;
    const bool noFields = level.keywordfield.trimmed().isEmpty();
    return KeywordSearchSql(p, noFields ? QString() : text);
}

QString VolumeContentsSql(const TTableDesc &child, qint64 parentRowId)
{
    QString sql = QStringLiteral(" SELECT *  FROM     ") + checkedName(child.tablename) + QStringLiteral(" WHERE pID=")
                  + QString::number(parentRowId) + QStringLiteral(" AND ") + SearchScope();
    if (!child.orderField.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY  ") + checkedName(child.orderField.trimmed());
    return sql;
}

QStringList TypicalFields(const QString &typicalfield)
{
    return NavigationFields(typicalfield);
}

} // namespace folioman::client
