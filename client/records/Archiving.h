#pragma once
// Archiving (归档): the statement texts that move ticked records into the formal library, and
// the layer over a list's bottom bar where records are ticked for it. The pre-archive library
// archives in place (its records and all their descendants get archiving -1); a document
// register copies its rows into the formal document table utwsjh. Both touch the rows whose
// row_ids the account ticked (and, in place, their descendants), never every row that happens
// to carry archiving 1, and the pre-archive library only rows of the account's roles.
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace folioman::kit { class TPNGButton; }

namespace folioman::client {

struct ArchiveRequest
{
    QString table;        // the ticked level's table
    QString contentDesc;  // its content_desc, logged as the description
    QString typicalField; // its typicalfield: the fields logged, joined by "|"; may be empty
    QString oper;         // the operator's full name
    QString fondsNo;      // 全宗号 box; empty: unchanged (in place) or each row's own (register)
    QString filingYear;   // 归档年度 box; likewise
    QList<int> rowIds;    // the rows this account ticked
};

// The log's typical-field expression: concat_ws("|",f1,f2...), or '' without fields. A name
// that is not a plain column name throws folioman::Error.
QString TypicalFieldExpr(const QString &typicalField);

// In place, for the chain of tables from the ticked level down (levels.first() == r.table):
// one log row per ticked row, then every level archived from the deepest up, each lower level
// by its links to the ticked rows. roleMask limits the ticked rows to the account's roles.
QString PrepareArchiveSql(const ArchiveRequest &r, const QStringList &levels, qint32 roleMask);

// A register's ticked rows copied into utwsjh, logged with date and description, and marked
// archived. inStore: new formal rows count as in the storeroom (entitystatus 0, else -1).
QString RegisterArchiveSql(const ArchiveRequest &r, bool inStore);

// The layer: 全宗号, 归档年度, 全选, 立即归档 and its close button, with the explaining text.
class TArchiveLayer : public QWidget
{
    Q_OBJECT
public:
    TArchiveLayer(const QString &text, QWidget *parent);

    QLineEdit *Edit1 = nullptr; // 全宗号
    QLineEdit *Edit2 = nullptr; // 归档年度
    QCheckBox *CheckBox = nullptr; // 全选
    folioman::kit::TPNGButton *btArchiveNow = nullptr; // 立即归档
    folioman::kit::TPNGButton *btClose = nullptr;
    QLabel *Text = nullptr;
};

} // namespace folioman::client
