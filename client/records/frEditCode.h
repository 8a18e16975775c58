#pragma once
// The numbering page: the user chooses the fields that make up the archive number, sets their
// place sizes, orders them and renumbers every record of the table in its library with one
// UPDATE. The choice is kept in dbugridinterface for the next time.
#include "ArchiveNo.h"

#include <QPointer>

#include "frBase.h"

class QLabel;
class QListWidget;
class TDBGridEh;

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

    TDBGridEh *DBGrid1 = nullptr;
    folioman::data::TClientDataSet *CDS = nullptr;
    QLabel *Heading = nullptr;   // 选择要组成档号字段
    QLabel *Note = nullptr;
    QWidget *Box1 = nullptr;     // 调整位置
    QListWidget *ListBox1 = nullptr;
    QLabel *Label0 = nullptr;
    QLabel *Label3 = nullptr;
    folioman::kit::TPNGButton *PNGButton1 = nullptr; // 向上移动
    folioman::kit::TPNGButton *PNGButton2 = nullptr; // 向下移动
    folioman::kit::TPNGButton *PNGButton3 = nullptr; // 确认
    folioman::kit::TPNGButton *PNGButton4 = nullptr; // 开始编档号
    folioman::kit::TPNGButton *btClose = nullptr;
    folioman::kit::TPNGButton *btCloselayer1 = nullptr;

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
    void updatePreview();
    void syncListSelection(int row);

    QPointer<QWidget> m_list;
    int m_library;
    QString m_table;
    QList<NumberingEntry> m_entries;
};

} // namespace folioman::client
