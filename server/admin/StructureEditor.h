#pragma once
// The structure editor of a category: its levels, its name, and the fields of a level's
// entity table with their layout rows in dbugridinterface.
#include "CategoryService.h"

#include <QStringList>

namespace folioman::admin {

// The levels of a category from its top table along dbchildlist. A table without a
// dbtableinfo row gives an entry with only its name and registered false.
QList<CategoryEntry> loadLevels(mysql::Connection &c, const QString &table);

// "UPDATE dbclasslist SET class_desc=..." for the trimmed name; answers the rows affected.
qint64 renameCategory(mysql::Connection &c, qint32 rowId, const QString &name);

enum class FieldKind { Text, Number }; // "字符", "数值"

// Why a new field was refused before anything ran; the text is the toast.
struct FieldRefusal
{
    enum Where { None, Field, Title, Width } where = None;
    QString text;
    explicit operator bool() const { return where != None; }
};

// Checks a new field: the name at least four characters, a letter then letters and digits;
// the title at least four bytes; a text field's width an integer 1..16383.
FieldRefusal checkNewField(const QString &field, const QString &title, FieldKind kind, const QString &width);

// Adds the column and its layout row (gorder 20, dorder 20, gwidth 45, dwidth 300 for text
// and 60 for numbers, dtop 5, dleft 0), then writes the row "添加字段:" + table + "-->" + field.
// Throws Error with the refusal's text when checkNewField refuses.
void addField(mysql::Connection &c, const ConsoleSession &session, const QString &table, const QString &field,
              const QString &title, FieldKind kind, const QString &width);

// The state columns that the record screens rely on; they cannot be removed.
const QStringList &requiredColumns();

// Drops the column and its layout row, takes the field out of the lists of the table's
// dbtableinfo row (copyfield, typicalfield, keywordfield with the caption at the same place of
// keyworddescr, groupfield, orderField), then writes the row "移去字段:" + table + "-->" + field.
// Answers the rows the statements report as affected. A required column throws Error.
qint64 removeField(mysql::Connection &c, const ConsoleSession &session, const QString &table, const QString &field);

// After the layout rows were saved: rows that are hidden lose their query, copy and group flags.
void afterLayoutSaved(mysql::Connection &c, const QString &table);

} // namespace folioman::admin
