#include "RecordSearch.h"

#include "CommonRoutines.h"
#include "DataPacket.h"
#include "Error.h"
#include "SqlText.h"
#include "Variants.h"

#include <QTreeWidget>

namespace folioman::client {

using folioman::kit::IsSqlIdentifier;
using folioman::kit::QuotedSql;

namespace {

constexpr int InfoRole = Qt::UserRole + 1;

// Names from configuration rows go into SQL bare, as they are written in the settings, once
// they are known to be plain column names.
QString checkedName(const QString &name)
{
    if (!IsSqlIdentifier(name))
        throw folioman::Error(QStringLiteral("无效的字段名: ") + name.left(64));
    return name;
}

// In a LIKE pattern the backslash escapes the next character; doubled, it stands for itself.
QString likeContains(const QString &word)
{
    QString w = word;
    w.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return QuotedSql(QLatin1Char('%') + w + QLatin1Char('%'));
}

QString nodeText(const QVariant &v)
{
    return folioman::kit::VariantToStr(v);
}

} // namespace

QStringList SearchWords(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char(' '));
    QStringList words;
    folioman::kit::SplitQuoted(t, QStringLiteral(" "), QString(), words, false);
    words.removeAll(QString());
    return words;
}

QString KeywordSearchSql(const SearchParams &p, const QString &searchText)
{
    QStringList fields;
    folioman::kit::SplitQuoted(p.keywordFields, QStringLiteral(","), QStringLiteral(" "), fields, false);
    for (const QString &f : fields)
        checkedName(f);
    QString sql = p.base;
    QString connector = p.firstConnector;
    for (const QString &w : SearchWords(searchText)) {
        QString group;
        for (int i = 0; i < fields.size(); ++i) {
            if (i > 0)
                group += QLatin1String("or");
            group += QLatin1Char('(') + fields.at(i) + QLatin1String(" Like") + likeContains(w) + QLatin1Char(')');
        }
        sql += connector + QLatin1Char('(') + group + QLatin1Char(')');
        connector = p.nextConnector;
    }
    if (!p.orderField.trimmed().isEmpty())
        sql += QLatin1String(" ORDER BY ") + checkedName(p.orderField.trimmed());
    if (p.limit)
        sql += QLatin1String(" LIMIT 2000 ");
    return sql;
}

QStringList NavigationFields(const QString &groupFields)
{
    QString g = groupFields;
    g.replace(QLatin1Char(','), QLatin1Char(';'));
    QStringList fields;
    folioman::kit::SplitQuoted(g, QStringLiteral(";"), QStringLiteral(" "), fields, false);
    for (QString &f : fields)
        f = f.trimmed();
    fields.removeAll(QString());
    return fields;
}

QString NavigationTreeSql(const QString &table, const QString &scope, const QString &groupFields)
{
    const QStringList fields = NavigationFields(groupFields);
    for (const QString &f : fields)
        checkedName(f);
    const QString list = fields.join(QLatin1Char(','));
    QString sql = QStringLiteral(" SELECT    ") + list + QStringLiteral(" FROM ") + checkedName(table);
    bool where = !scope.isEmpty();
    if (where)
        sql += QStringLiteral(" WHERE ") + scope + QLatin1Char(' ');
    for (const QString &f : fields) {
        sql += (where ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + f + QStringLiteral("<> '' ");
        where = true;
    }
    // Without the ORDER BY the rows come in whatever order the server groups them; the tree
    // shares upper nodes only between adjacent rows.
    return sql + QStringLiteral(" GROUP BY ") + list + QStringLiteral(" ORDER BY ") + list;
}

TVTI NodeInfo(const QTreeWidgetItem *node)
{
    TVTI info;
    if (!node)
        return info;
    const QStringList stored = node->data(0, InfoRole).toStringList();
    info.caption = node->text(0);
    if (!stored.isEmpty()) {
        info.field = stored.first();
        info.values = stored.mid(1);
    }
    return info;
}

void BuildNavigationTree(QTreeWidget *tree, const folioman::data::DataPacket &rows, const QString &groupFields)
{
    const QStringList fields = NavigationFields(groupFields);
    const bool multi = fields.size() > 1;
    tree->setUpdatesEnabled(false);
    tree->clear();
    QList<int> columns;
    for (const QString &f : fields)
        columns << rows.fieldIndex(f);
    QTreeWidgetItem *last = nullptr;
    QStringList lastValues;
    for (const auto &row : rows.rows) {
        QStringList values;
        for (int c : columns)
            values << (c < 0 ? QString() : nodeText(row.value(c)));
        if (!multi) {
            auto *node = new QTreeWidgetItem(tree, {values.value(0)});
            node->setData(0, InfoRole, QStringList{fields.value(0), values.value(0)});
            continue;
        }
        int k = 0;
        while (last && k < values.size() && k < lastValues.size() && values.at(k) == lastValues.at(k))
            ++k;
        if (k >= values.size())
            continue; // the same row twice
        // From the last node up to the node of the k-th level (none when nothing is shared).
        QTreeWidgetItem *parent = last;
        for (int up = lastValues.size() - k; parent && up > 0; --up)
            parent = parent->parent();
        if (k == 0)
            parent = nullptr;
        for (int i = k; i < values.size(); ++i) {
            auto *node = parent ? new QTreeWidgetItem(parent, {values.at(i)}) : new QTreeWidgetItem(tree, {values.at(i)});
            node->setData(0, InfoRole, QStringList{QString()} + values.mid(0, i + 1));
            parent = node;
        }
        last = parent;
        lastValues = values;
    }
    if (tree->topLevelItemCount() > 0)
        tree->topLevelItem(0)->setExpanded(true);
    tree->clearSelection();
    tree->setUpdatesEnabled(true);
}

QString NavigationNodeSql(const QTreeWidgetItem *node, const QString &table, const QString &scope,
                          const QString &groupFields, const QString &orderField)
{
    const TVTI info = NodeInfo(node);
    QString sql = QStringLiteral(" SELECT *  FROM     ") + checkedName(table);
    bool where = !scope.isEmpty();
    if (where)
        sql += QStringLiteral(" WHERE ") + scope + QLatin1Char(' ');
    auto add = [&](const QString &field, const QString &value) {
        sql += (where ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + checkedName(field) + QLatin1Char('=')
               + QuotedSql(value);
        where = true;
    };
    if (!info.field.isEmpty()) {
        add(info.field, info.values.value(0));
    } else {
        const QStringList fields = NavigationFields(groupFields);
        for (int i = 0; i < info.values.size() && i < fields.size(); ++i)
            add(fields.at(i), info.values.at(i));
    }
    if (!orderField.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + checkedName(orderField.trimmed());
    return sql;
}

QString FormalTreeScope()
{
    return QStringLiteral("archiving=-1");
}

QString PrepareTreeScope(qint32 roleMask)
{
    return QStringLiteral("archiving=0 AND (permits=0 OR permits & ") + QString::number(roleMask) + QStringLiteral(" )");
}

QString FormalSearchBase(const QString &table)
{
    return QStringLiteral(" SELECT *  FROM  ") + checkedName(table) + QStringLiteral(" WHERE archiving=-1 ");
}

QString PrepareSearchBase(const QString &table, qint32 roleMask)
{
    return QStringLiteral(" SELECT *  FROM  ") + checkedName(table)
           + QStringLiteral(" WHERE archiving >=0 AND (permits=0 OR permits & ") + QString::number(roleMask)
           + QStringLiteral("  )");
}

namespace {

QString combineScope(int library, qint32 roleMask)
{
    if (library == 1)
        return QStringLiteral("archiving=-1");
    return QStringLiteral("archiving=0 AND (permits=0 OR permits & ") + QString::number(roleMask) + QStringLiteral("  )");
}

} // namespace

QString CombineLayerSql(const QString &table, int library, qint32 roleMask)
{
    return QStringLiteral(" SELECT *  FROM  ") + checkedName(table) + QStringLiteral(" WHERE ") + combineScope(library, roleMask)
           + QStringLiteral(" and combine>=0 ");
}

QString LinkTickedSql(const QString &table, int library, qint32 roleMask, int volumeId, const QList<int> &rowIds)
{
    QStringList ids;
    for (int id : rowIds)
        ids << QString::number(id);
    return QStringLiteral(" UPDATE ") + checkedName(table) + QStringLiteral(" SET combine=-1") + QStringLiteral(" , pid=")
           + QString::number(volumeId) + QStringLiteral(" WHERE combine=1 AND row_id IN (") + ids.join(QLatin1Char(','))
           + QStringLiteral(") AND ") + combineScope(library, roleMask) + QStringLiteral(";");
}

} // namespace folioman::client
