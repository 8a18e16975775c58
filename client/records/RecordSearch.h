#pragma once
// The statements every record list composes: the keyword search over a level's keyword fields,
// the navigation tree over its navigation fields and the records under one tree node.
#include <QString>
#include <QStringList>
#include <QVariantList>

class QTreeWidget;
class QTreeWidgetItem;

namespace folioman::data { struct DataPacket; }

namespace folioman::client {

struct SearchParams
{
    QString base;            // the start of the statement, ending with the list's scope
    QString firstConnector;  // " AND " when base holds a WHERE condition, else " WHERE "
    QString nextConnector;   // before each later word group
    QString keywordFields;   // comma-separated column names
    QString orderField;      // may be empty
    bool limit = true;       // " LIMIT 2000 " at the end
};

// The words of a search text: commas count as blanks, a word in single or double quotes may
// hold blanks and is searched without its quote marks.
QStringList SearchWords(const QString &text);

// The SELECT of a keyword search. Each word must occur in one of the keyword fields; a
// backslash in a word matches a literal backslash, "%" and "_" keep their wildcard meaning.
// A keyword or order field that is not a plain column name throws folioman::Error.
QString KeywordSearchSql(const SearchParams &p, const QString &searchText);

// The navigation fields of a groupfield setting ("," and ";" both separate them).
QStringList NavigationFields(const QString &groupFields);

// The GROUP BY statement behind the navigation tree. scope is a condition such as
// "archiving=-1", or empty for none. The rows come ordered by the fields.
QString NavigationTreeSql(const QString &table, const QString &scope, const QString &groupFields);

// What a tree node carries: its caption, the navigation field (tree over one field) and the
// values from the top level down to the node.
struct TVTI
{
    QString caption;
    QString field;
    QStringList values;
};
// The TVTI of a node built by BuildNavigationTree.
TVTI NodeInfo(const QTreeWidgetItem *node);

// Fills tree with the GROUP BY rows (in their order): a tree over several fields shares the
// upper nodes of rows with equal leading values. Expands the first top node and clears the
// selection.
void BuildNavigationTree(QTreeWidget *tree, const folioman::data::DataPacket &rows, const QString &groupFields);

// The SELECT of the records under node.
QString NavigationNodeSql(const QTreeWidgetItem *node, const QString &table, const QString &scope,
                          const QString &groupFields, const QString &orderField);

// The scope conditions of the two libraries' trees and node queries. The pre-archive library
// shows the rows of the account's roles only, as its search does.
QString FormalTreeScope();
QString PrepareTreeScope(qint32 roleMask);
// The search bases of the two libraries' volume-level lists.
QString FormalSearchBase(const QString &table);
QString PrepareSearchBase(const QString &table, qint32 roleMask);

// The documents a combine layer lists: not yet combined, of the list's library, and in the
// pre-archive library of the account's roles only. library 1 formal, 0 pre-archive.
QString CombineLayerSql(const QString &table, int library, qint32 roleMask);
// Links the documents with the given row_ids to the volume: only those of them that still
// carry the tick this account stored and that the account may see in the list.
QString LinkTickedSql(const QString &table, int library, qint32 roleMask, int volumeId, const QList<int> &rowIds);

} // namespace folioman::client
