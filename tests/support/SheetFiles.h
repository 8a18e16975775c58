#pragma once
// Spreadsheet files made by the tests themselves: an .xlsx package written part by part with
// QuaZip and a BIFF8 .xls in a compound file, so that every kind of cell the readers know can
// be put exactly where a test wants it.
//
// Cell values: QString (a shared string), double or int (a number), bool, QDate (a number with
// a date format), QDateTime (a number with a date-time format), an invalid QVariant (no cell),
// and for .xlsx only InlineText and Formula below.
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace folioman::test {

struct TestSheet
{
    QString name;
    QList<QVariantList> rows;
};

// An inline string (<is>) in place of a shared one.
struct InlineText
{
    QString text;
};
// A formula with the value the sheet cached for it.
struct Formula
{
    QString formula;
    QVariant cached;
};

// date1904 writes the dates in the 1904 system.
void WriteXlsx(const QString &path, const QList<TestSheet> &sheets, bool date1904 = false);
void WriteXls(const QString &path, const QList<TestSheet> &sheets);
// A one-sheet package whose sheet part is the given XML (and one shared string, "a").
void WriteXlsxWithSheetXml(const QString &path, const QString &sheetXml);

} // namespace folioman::test

Q_DECLARE_METATYPE(folioman::test::InlineText)
Q_DECLARE_METATYPE(folioman::test::Formula)
