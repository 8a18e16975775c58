#pragma once
// The detail view of one record found by the archive search: the record's fields in plain
// edits laid out from its stored layout, stepping through the search result, its attachments
// with download, and 收藏, which puts the record into the user's collection basket. The view only shows values: the caller's
// dataset is never edited through it.
#include "frBase.h"

#include <memory>

class QLabel;

namespace Ui { class TfrShowDetail; }

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TDataSource; class TPNGButton; }

namespace folioman::client {

struct TTableDesc;
class TfrShowAttach;

class TfrShowDetail : public kit::TfrBase
{
    Q_OBJECT
public:
    // The view of data's record at position (0-based; -1 keeps the current record) for level,
    // built on parent and shown. host (the search frame) frees it on WM_KILLFRAME; level and
    // data stay the caller's and must outlive the view.
    static TfrShowDetail *CreateIn(QWidget *host, QWidget *parent, TTableDesc *level, data::TClientDataSet *data,
                                   int position = -1);
    ~TfrShowDetail() override;

    data::TClientDataSet *DataSet() const { return m_data; }
    TTableDesc *TableDesc() const { return m_level; }
    // row_id of the record shown.
    int RowId() const { return m_rowId; }

    void btSubmitClick(); // 收藏
    void btCloseClick();
    void PNGButton2Click(); // prior
    void PNGButton1Click(); // next
    // Points the attachment list at the record shown (created on first use).
    void showAttch();
    TfrShowAttach *AttachmentFrame() const { return m_attach; }

protected:
    TfrShowDetail(QWidget *host, QWidget *parent, TTableDesc *level, data::TClientDataSet *data);

private:
    // The view's own widgets; tests find them by objectName. The record's fields sit in
    // FieldBox, each called by its field (see BuildForm).
    QWidget *FieldBox;
    QLabel *Label0;
    kit::TPNGButton *btClose;
    kit::TPNGButton *btSubmit; // 收藏
    kit::TPNGButton *btBack;
    QWidget *Box1;
    kit::TPNGButton *PNGButton2; // 上一条
    kit::TPNGButton *PNGButton1; // 下一条
    QWidget *Box2; // the attachment box
    kit::TDataSource *TDS;

    void buildForm();
    void followRecord();

    TTableDesc *m_level;
    data::TClientDataSet *m_data;
    int m_rowId = 0;
    TfrShowAttach *m_attach = nullptr;
    std::unique_ptr<Ui::TfrShowDetail> m_ui;
};

} // namespace folioman::client
