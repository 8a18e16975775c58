#pragma once
// The record entry forms of the volume-level lists: one record of the list's own dataset in
// editors built from the stored layout, with 新增, 保存, 删除, prior/next and 返回. The form has no
// dataset of its own, so the list's grid and carry-over act on the same records. The in-volume
// forms (TfrDataItem2, TfrPrepareItem2) are the same form on the documents of one volume.
#include "FormBuilder.h"
#include "frBase.h"

#include <memory>

class QLabel;

namespace Ui { class TfrDataItem; }

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TDataSource; class TPNGButton; }

namespace folioman::client {

struct TTableDesc;
class TfrRecordList;
class TfrDataSubdoc;
class TfrAttachment;

class TfrDataItem : public kit::TfrBase
{
    Q_OBJECT
public:
    // Opens the form on parent for the list's current level and dataset; a record the list has
    // just appended (row_id 0) is put in edit with the operator's name.
    static TfrDataItem *CreateIn(TfrRecordList *host, QWidget *parent, TTableDesc *level, data::TClientDataSet *data);
    ~TfrDataItem() override;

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
    // host is the list that opened the form: a TfrRecordList, or a TfrDataSubdoc for the
    // in-volume forms.
    TfrDataItem(QWidget *host, QWidget *parent, TTableDesc *level, data::TClientDataSet *data, bool prepare);
    void open();

    // 新增: the host appends the record with its fixed and carried-over values.
    virtual void appendRecord();
    // The values a record the host has just appended gets when the form opens on it.
    virtual void startRecord();
    // A new record was stored under its new row_id.
    virtual void recordInserted() {}

    LeftEdgeRule m_rule = LeftEdgeRule::A;
    int m_changedTime = 800; // toast times of "已修改" and "修改失败！"
    int m_failedTime = 600;
    QWidget *m_host;
    TTableDesc *m_level;
    data::TClientDataSet *m_data;
    bool m_prepare;

private:
    // The form's own widgets; tests find them by objectName. The editors built from the stored
    // layout sit in FieldBox, each called by its field (see BuildForm).
    QWidget *FieldBox;
    QLabel *Label0;
    kit::TPNGButton *btClose;
    QWidget *Panel1; // the button bar
    kit::TPNGButton *btNew;
    kit::TPNGButton *btSubmit;
    kit::TPNGButton *btscan;
    kit::TPNGButton *btDelete;
    kit::TPNGButton *btPermit; // shown in the pre-archive forms only
    kit::TPNGButton *btBack;
    QWidget *Box1;
    kit::TPNGButton *PNGButton2; // 上一条
    kit::TPNGButton *PNGButton1; // 下一条
    QWidget *Box2; // the attachment box
    kit::TDataSource *TDS;

    std::unique_ptr<Ui::TfrDataItem> m_ui;

    void followRecord();
    // Waits for running attachment copies; false when the form was freed meanwhile.
    bool waitForCopies();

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

// The entry form of the in-volume list: the documents of one volume. New documents belong to
// the volume (pid) and count as combined into it; after a new document is stored the list's
// view follows.
class TfrDataItem2 : public TfrDataItem
{
    Q_OBJECT
public:
    // The form on the list's Panel0 for its child level and documents; OpenRecord shows it.
    static TfrDataItem2 *Create(TfrDataSubdoc *owner);
    void OpenRecord(int volumeId);
    int VolumeId() const { return m_volumeId; }

protected:
    TfrDataItem2(TfrDataSubdoc *owner, bool prepare);
    void appendRecord() override;
    void startRecord() override;
    void recordInserted() override;

    TfrDataSubdoc *m_list;
    int m_volumeId = 0;
};

// The pre-archive twin, opened in one step; it takes the volume from the list.
class TfrPrepareItem2 : public TfrDataItem2
{
    Q_OBJECT
public:
    // On the list's Panel0, for its child level, documents and volume.
    static TfrPrepareItem2 *CreateIn(TfrDataSubdoc *host);

private:
    using TfrDataItem2::TfrDataItem2;
};

} // namespace folioman::client
