#include "TableDesc.h"

#include "DataPacket.h"
#include "Dialogs.h"
#include "SqlText.h"
#include "TableChain.h"
#include "cDM.h"

namespace folioman::client {

using folioman::data::DataPacket;
using folioman::kit::QuotedSql;

namespace {

QString text(const DataPacket &p, const char *column)
{
    const int i = p.fieldIndex(QString::fromLatin1(column));
    if (i < 0 || p.rows.isEmpty())
        return {};
    const QVariant v = p.rows.first().value(i);
    return v.isNull() ? QString() : v.toString();
}

bool flag(const DataPacket &p, const char *column)
{
    return text(p, column).toInt() == 1;
}

void showNotRegistered(const QString &table)
{
    folioman::win::ShowMessageBox(nullptr, QMessageBox::Information, QStringLiteral("提示"),
                                  table + TableNotRegisteredText);
}

bool readDesc(const QString &T, TTableDesc &D, bool searchVariant)
{
    const QString sql = searchVariant
        ? QStringLiteral(" SELECT a.tablename,a.content_desc,a.entity_unit,a.canusing,a.typicalfield,a.keywordfield,"
                         "a.keyworddescr ,b.childtable,a.orderField FROM dbtableinfo a LEFT JOIN dbchildlist b  ON "
                         "a.tablename=b.tablename  WHERE a.tablename=")
        : QStringLiteral(" SELECT a.tablename,a.content_desc,a.entity_unit,a.canusing,a.cancombine,a.canunknit,"
                         "a.orderField  ,a.typicalfield,a.keywordfield,a.keyworddescr,b.childtable  FROM dbtableinfo a "
                         "LEFT JOIN dbchildlist b  ON a.tablename=b.tablename  WHERE a.tablename=");
    DataPacket p;
    cDM->QueryData(sql + QuotedSql(T) + QStringLiteral(" ORDER BY b.childtable"), p);
    if (p.rows.isEmpty()) {
        showNotRegistered(T);
        D.tablename = T;
        return false;
    }
    D.tablename = T;
    D.childtable = text(p, "childtable");
    D.content_desc = text(p, "content_desc");
    D.canusing = flag(p, "canusing");
    if (!searchVariant) {
        D.cancombine = flag(p, "cancombine");
        D.canunknit = flag(p, "canunknit");
    }
    D.typicalfield = text(p, "typicalfield");
    D.entity_unit = text(p, "entity_unit");
    D.keywordfield = text(p, "keywordfield");
    D.keyworddescr = text(p, "keyworddescr");
    D.orderField = text(p, "orderField");
    return !D.childtable.isEmpty();
}

} // namespace

bool ReadTableDesc(const QString &T, TTableDesc &D)
{
    return readDesc(T, D, false);
}

bool ReadSearchTableDesc(const QString &T, TTableDesc &D)
{
    return readDesc(T, D, true);
}

bool ReadTableSettings(const TTableDesc &D, TTableSettings &S)
{
    DataPacket p;
    cDM->QueryData(QStringLiteral(" SELECT tablename,groupfield,copyfield,jscript  FROM dbtableinfo    WHERE  tablename=")
                       + QuotedSql(D.tablename),
                   p);
    if (p.rows.isEmpty()) {
        showNotRegistered(D.tablename);
        return false;
    }
    S.groupfield = text(p, "groupfield").trimmed();
    S.copyfield = text(p, "copyfield").trimmed();
    S.jscript = text(p, "jscript").trimmed();
    return true;
}

bool ReadChildTable(const QString &T, TTableDesc &D)
{
    DataPacket p;
    cDM->QueryData(folioman::kit::ChildLinkSql(QuotedSql(T)), p);
    if (p.rows.isEmpty())
        return false;
    D.childtable = text(p, "childtable");
    return true;
}

TableChain WalkChain(const QString &T, bool searchVariant)
{
    TableChain chain;
    folioman::kit::WalkTableChain(T, [&](const QString &table) {
        auto D = std::make_unique<TTableDesc>();
        const bool more = readDesc(table, *D, searchVariant);
        const QString next = more ? D->childtable : QString();
        chain.push_back(std::move(D));
        return next;
    });
    if (!chain.empty())
        chain.front()->selected = true;
    return chain;
}

} // namespace folioman::client
