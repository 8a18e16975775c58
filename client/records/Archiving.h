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

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace Ui { class TArchiveLayer; }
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
    ~TArchiveLayer() override;

    QString fondsNo() const;           // 全宗号 as typed
    void setFondsNo(const QString &value);
    QString filingYear() const;        // 归档年度 as typed
    void untick();                     // 全选 off, without telling anybody

signals:
    void tickAllClicked(bool on);      // 全选 clicked by the user
    void archiveNowClicked();          // 立即归档
    void closeClicked();               // the layer's ×

private:
    // The layer's own widgets; tests find them by objectName.
    QLineEdit *Edit1;   // 全宗号
    QLineEdit *Edit2;   // 归档年度
    QCheckBox *CheckBox; // 全选
    folioman::kit::TPNGButton *btArchiveNow; // 立即归档
    folioman::kit::TPNGButton *btClose;
    QLabel *Text;

    std::unique_ptr<Ui::TArchiveLayer> m_ui;
};

} // namespace folioman::client
