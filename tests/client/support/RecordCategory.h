#pragma once
// A category with levels, made from one of the installed templates (template-2level.sql or
// template-3level.sql) through the real server on the client data module, and filled with
// records: what every test of the record lists works on.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace folioman::test {

struct RecordCategory
{
    QString title;
    QStringList tables; // from the first level down
};

// The records of each level, numbered i = 1..records, hold:
//   FilingYear 2015 + i % 5, Retention 永久/长期/短期 by i % 3, FondsNo "F1", CatalogNo "ML",
//   PieceNo i, ArchiveNo "A-" + i as four digits, MainTitle "<year>年度<合同|通知>第<i>号"
//   (合同 for odd i), archiving 0 for every fourth record (-1 otherwise), permits 2 for every
//   eighth record (0 otherwise); a document's pid is the row_id of volume (i - 1) % volumes + 1
//   of the level above.
// Two records more at the end of the first level: MainTitle "C:\temp\a_b 100%" and "O'Neil 档案".
// With records 0 the levels stay empty. Throws folioman::Error with the server's text when a statement fails.
RecordCategory CreateRecordCategory(int levels, const QString &title, int records);

// The first value of the first row a query answers (invalid when there is none), and a
// statement that must succeed (folioman::Error with the server's text otherwise), on cDM.
QVariant FirstValue(const QString &sql);
void RunSql(const QString &sql);

// The installed template of the given number of levels.
QString TemplateText(int levels);

} // namespace folioman::test
