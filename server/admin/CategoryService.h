#pragma once
// Archive categories: creating one from a template, clearing and removing categories.
#include "Error.h"

#include <QList>
#include <QString>

namespace folioman::mysql { class Connection; }

namespace folioman::admin {

struct ConsoleSession;

// One category (or, with isCategory false and row_id 0, one system table) of the lists.
struct CategoryEntry
{
    QString tablename;
    QString class_desc;
    QString content_desc;
    QString entity_unit;
    QString typicalfield;
    QString keywordfield;
    QString keyworddescr;
    qint32 row_id = 0;
    bool canusing = false;
    bool isCategory = true;
    // Levels only (the structure editor's level list).
    QString childtable;
    bool cancombine = false;
    bool topLevel = false;
    bool registered = true; // false: the table has no row in dbtableinfo
};

// The categories in class_index order (the maintenance list adds the system tables after them).
QList<CategoryEntry> loadCategories(mysql::Connection &c);
QList<CategoryEntry> loadServiceList(mysql::Connection &c);
// The system tables that can be cleared but not removed, with their captions.
QList<CategoryEntry> systemTables();

// A template statement that the database refused: "创建表时出错" and the database's text.
class TemplateFailed : public Error
{
public:
    using Error::Error;
};

// Runs a category template with the category's name (see db::applyCategoryTemplate). A failing
// statement throws TemplateFailed (those before it stay executed); a template too short to take
// the name throws a plain Error before anything runs.
void createCategory(mysql::Connection &c, const QString &templateText, const QString &name);

// The tables of a category's levels, from t along dbchildlist; a chain that comes back to a
// table already listed ends there. Every name is checked as an identifier (Error otherwise).
QStringList levelTables(mysql::Connection &c, const QString &table);

// Empties every level of the checked entries in one transaction and writes the row
// "清空档案:" + their names. Answers the rows deleted.
qint64 clearCategories(mysql::Connection &c, const ConsoleSession &session, const QList<CategoryEntry> &checked);

// Drops the levels of the checked categories (system tables are skipped) with their layout,
// template, catalogue and child rows. Afterwards, also when a statement failed on the way,
// the remaining categories are numbered 0, 1, 2 ... in row_id order with bitIndex
// 2^class_index, every user's user_able2 is rewritten so that each bit keeps meaning the same
// category (the removed categories' bits dropped), and the row "已移去档案:" + the names of the
// categories that are gone is written. Answers those entries; a failure is thrown after the
// renumbering.
QList<CategoryEntry> removeCategories(mysql::Connection &c, const ConsoleSession &session,
                                      const QList<CategoryEntry> &checked);

// The new category mask of a user: old bit positions map to new ones; bits above every old
// category move down by the number of categories removed (the top bit filling in behind).
quint32 remapMask(quint32 mask, const QList<std::pair<int, int>> &oldToNew, int oldCount, int newCount);

} // namespace folioman::admin
