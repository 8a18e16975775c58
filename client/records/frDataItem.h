#pragma once
// The record entry forms of the volume-level lists: one record of the list's own dataset in
// editors built from the stored layout, with 新增, 保存, 删除, prior/next and 返回. The form has no
// dataset of its own, so the list's grid and carry-over act on the same records.
#include "frBase.h"

class QLabel;

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TDataSource; class TPNGButton; }

namespace folioman::client {

struct TTableDesc;
class TfrRecordList;
class TfrAttachment;

class TfrDataItem : public kit::TfrBase
{
    Q_OBJECT
public:
    // Opens the form on parent for the list's current level and dataset; a record the list has
    // just appended (row_id 0) is put in edit with the operator's name.
    static TfrDataItem *CreateIn(TfrRecordList *host, QWidget *parent, TTableDesc *level, data::TClientDataSet *data);

    QLabel *Label0 = nullptr;
    kit::TPNGButton *btClose = nullptr;
    QWidget *Panel1 = nullptr;
    kit::TPNGButton *btNew = nullptr;
    kit::TPNGButton *btSubmit = nullptr;
    kit::TPNGButton *btscan = nullptr;
    kit::TPNGButton *btDelete = nullptr;
    kit::TPNGButton *btPermit = nullptr; // pre-archive forms only
    kit::TPNGButton *btBack = nullptr;
    QWidget *Box1 = nullptr;
    kit::TPNGButton *PNGButton2 = nullptr; // 上一条
    kit::TPNGButton *PNGButton1 = nullptr; // 下一条
    QWidget *Box2 = nullptr;
    kit::TDataSource *TDS = nullptr;

    int RowId() const { return m_rowId; }
    data::TClientDataSet *DataSet() const { return m_data; }
    TTableDesc *TableDesc() const { return m_level; }

    void btNewClick();
    void btSubmitClick();
    void btDeleteClick();
    void DeleteConfirmed(int tag);
    void btCloseClick();
    void PNGButton2Click();
    void PNGButton1Click();
    // Points the attachment frame at the record the editors show (created on first use).
    void showAttch();
    TfrAttachment *AttachmentFrame() const { return m_attach; }

protected:
    TfrDataItem(TfrRecordList *host, QWidget *parent, TTableDesc *level, data::TClientDataSet *data, bool prepare);
    void resizeEvent(QResizeEvent *e) override;
    void open();

private:
    void followRecord();
    // Waits for running attachment copies; false when the form was freed meanwhile.
    bool waitForCopies();

    TfrRecordList *m_host;
    TTableDesc *m_level;
    data::TClientDataSet *m_data;
    bool m_prepare;
    int m_rowId = 0;
    TfrAttachment *m_attach = nullptr;
};

// The pre-archive twin: the same form with the 角色 button, for TfrPrepareEdit.
class TfrPrepareItem : public TfrDataItem
{
    Q_OBJECT
public:
    static TfrPrepareItem *CreateIn(TfrRecordList *host, QWidget *parent, TTableDesc *level, data::TClientDataSet *data);

private:
    using TfrDataItem::TfrDataItem;
};

} // namespace folioman::client
