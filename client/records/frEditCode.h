#pragma once
// The numbering page: the user chooses the fields that make up the archive number, sets their
// place sizes, orders them and renumbers every record of the table in its library with one
// UPDATE. The choice is kept in dbugridinterface for the next time.
#include "ArchiveNo.h"

#include <QPointer>

#include "frBase.h"

#include <memory>

class QLabel;
class QListWidget;
class TDBGridEh;

namespace Ui { class TfrEditCode; }

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TPNGButton; }

namespace folioman::client {

class TfrEditCode : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    // library 1 numbers the formal rows (archiving -1), 0 the pre-archive rows (archiving 0).
    static TfrEditCode *CreateIn(QWidget *listFrame, int library, const QString &table, QWidget *parent);
    TfrEditCode(QWidget *listFrame, int library, const QString &table, QWidget *parent);

    ~TfrEditCode() override;

    folioman::data::TClientDataSet *CDS = nullptr;

    const QList<NumberingEntry> &Entries() const { return m_entries; }

    // Ticks or unticks the row of field (a fixed field cannot be ticked).
    void DBGrid1CellClick(const QString &field);
    void PNGButton3Click();
    void PNGButton1Click();
    void PNGButton2Click();
    // Renumbers; answers the rows changed (0 when the statement failed, with its error shown).
    int PNGButton4Click();
    void btCloselayer1Click();

private:
    // The page's own widgets; tests find them by objectName.
    TDBGridEh *DBGrid1;
    QLabel *Heading; // 选择要组成档号字段
    QLabel *Note;
    QWidget *Box1;   // 调整位置
    QListWidget *ListBox1;
    QLabel *Label0;
    QLabel *Label3;
    folioman::kit::TPNGButton *PNGButton1; // 向上移动
    folioman::kit::TPNGButton *PNGButton2; // 向下移动
    folioman::kit::TPNGButton *PNGButton3; // 确认
    folioman::kit::TPNGButton *PNGButton4; // 开始编档号
    folioman::kit::TPNGButton *btClose;
    folioman::kit::TPNGButton *btCloselayer1;

    void updatePreview();
    void syncListSelection(int row);

    QPointer<QWidget> m_list;
    int m_library;
    QString m_table;
    QList<NumberingEntry> m_entries;
    std::unique_ptr<Ui::TfrEditCode> m_ui;
};

} // namespace folioman::client
