#pragma once
// The text rules of the settings pages: how a typed system value is normalised, which layout
// fields keep their flags, and the statements that rebuild a table's field lists from the
// flagged layout rows.
#include <QString>

namespace folioman::client {

class TcDM;

// Full-width commas become ',', a ';' followed by a line break becomes ';', every remaining
// line break becomes ';' (in this order), so a list typed one item a line is stored as one
// ';'-separated line.
QString NormaliseSysValue(QString text);

// The standard fields whose search flag cannot be changed, and those of the navigation tree.
inline const QString ConfigGridFixed = QStringLiteral(
    "archiveno.maintitle.sbtword.warehouseid.docstartdate.docenddate.regdate.pagenum.piecenum."
    "entitystatus.archiveflag");
inline const QString NavigateFieldFixed = QStringLiteral(
    "archiveno.maintitle.sbtword.warehouseid.docstartdate.docenddate.regdate.note.pagenum."
    "piecenum.entitystatus.archiveflag.YearFolderNo");

// A field is fixed when its name occurs anywhere in the fixed text, regardless of case.
bool IsFixedField(const QString &field, const QString &fixedText);

// The names and captions of a table's layout rows whose flag column is 1, each joined by ','
// in the rows' dorder; both empty without any flagged row. flag must be allowquery, allowcopy
// or allowgroup.
struct FlaggedFields
{
    QString fields;
    QString captions;
};
QString CollectFlaggedFieldsSql(const QString &table, const QString &flag);
FlaggedFields CollectFlaggedFields(TcDM &dm, const QString &table, const QString &flag);

// The statement that copies a dictionary row's list and style into every layout row of its
// field.
QString DictionaryLayoutSql(const QString &cvalue, int dfstyle, const QString &gfield);

// "UPDATE dbtableinfo SET <column>=<value> WHERE tablename=<table>" for one text column.
QString TableInfoUpdateSql(const QString &column, const QString &value, const QString &table);

} // namespace folioman::client
