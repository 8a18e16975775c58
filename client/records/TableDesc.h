#pragma once
// The descriptor of one level of an archive category (its entity table and the settings of
// dbtableinfo), the reads that fill it and the walk down a category's levels.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace folioman::client {

// Texts keep their whole value: a long keyword or typical-field list keeps every field name.
struct TTableDesc
{
    QString tablename;
    QString class_desc;
    QString childtable;
    QString content_desc;
    QString entity_unit;
    QString keywordfield;
    QString keyworddescr;
    QString orderField;
    qint32 ImageIndex = 0;
    QString typicalfield;
    bool visible = false;
    bool selected = false;
    bool cancombine = false;
    bool canunknit = false;
    bool canusing = false;
    qint32 doctype = 0;
};

// The list settings of a level, kept by each list frame beside its current descriptor.
struct TTableSettings
{
    QString groupfield;
    QString copyfield;
    QString jscript;
};

// Shown when a table has no dbtableinfo row: the table name followed by this text.
inline const QString TableNotRegisteredText = QStringLiteral("未在dbtableinfo中注册信息");

// Reads level T into D. True when the level has a lower level. An unregistered table shows the
// message box, leaves D carrying only its table name and answers false. Server errors throw.
bool ReadTableDesc(const QString &T, TTableDesc &D);
// The search module's variant: the same fields except cancombine and canunknit.
bool ReadSearchTableDesc(const QString &T, TTableDesc &D);
// Reads D's groupfield, copyfield and jscript (trimmed) into S. An unregistered table shows
// the message box and leaves S as it was.
bool ReadTableSettings(const TTableDesc &D, TTableSettings &S);
// Completes D.childtable from dbchildlist alone; false (D unchanged) when there is no link.
bool ReadChildTable(const QString &T, TTableDesc &D);

using TableChain = std::vector<std::unique_ptr<TTableDesc>>;
// The levels of the category whose first table is T, from T down. The walk ends at the last
// level, at an unregistered table (which still ends the chain as a level of its own) and at a
// table already in the chain.
TableChain WalkChain(const QString &T, bool searchVariant = false);

} // namespace folioman::client
