#pragma once
// The levels of an archive category are linked parent to child in dbchildlist. Every walk down
// such a link goes through this one routine, so that a link that leads back to a level already
// visited (a table that is its own descendant) ends the walk instead of looping for ever.
#include <QString>
#include <QStringList>

#include <functional>

namespace folioman::kit {

// The tables from first down, each followed by childOf(table); the walk ends at an empty name or
// at a table already in the list (compared without case, as MySQL compares table names here).
// childOf may throw; the exception passes to the caller.
inline QStringList WalkTableChain(const QString &first, const std::function<QString(const QString &)> &childOf)
{
    QStringList chain;
    QString t = first;
    while (!t.isEmpty() && !chain.contains(t, Qt::CaseInsensitive)) {
        chain.append(t);
        t = childOf(t);
    }
    return chain;
}

// The statement that reads a table's child link. Several rows for one table (possible on a
// database whose key was changed by hand) must give the same child on every read.
inline QString ChildLinkSql(const QString &quotedTable)
{
    return QStringLiteral(" select tablename,childtable  FROM dbchildlist WHERE  tablename=") + quotedTable
           + QStringLiteral(" ORDER BY childtable");
}

} // namespace folioman::kit
