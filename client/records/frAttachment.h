#pragma once
// The attachment frame of the record entry forms: lists the files of one record's folder as the
// server sees them, takes new files by dialog or by dropping, copies them into the folder
// ("挂接到档案") with a progress bar, opens them as documents and removes them. The folder of a
// copy is the one of the record shown when the copy started, whatever the form does meanwhile.
#include "AttachFrame.h"

#include <memory>

namespace Ui { class TfrAttachment; }

namespace folioman::client {

class TfrAttachment : public TAttachFrame
{
    Q_OBJECT
public:
    explicit TfrAttachment(QWidget *parent = nullptr);
    ~TfrAttachment() override;

    // The record whose files are shown: row_id 0 is a record not yet saved, which has no folder
    // yet, so nothing is listed and mounting waits for its first save.
    int RowId = 0;
    QString TableName;

    // Fills the list from the server. Files added to a record before its first save stay in
    // the list when it is shown again with its new row_id; any other change of record drops them.
    void LoadAttachList();
    // The folder of the shown record ("" for an unsaved one).
    QString RecordFolderPath() const;

    void btAppClick();
    void btUploadClick();
    void btDeleteClick();
    void cbClick(int tag);
    void ListBox1DblClick();
    void ListBox1Change(int index);

protected:
    void copiesStarted() override;
    void copiesEnded(const QList<int> &copied, const QString &failure, const QStringList &missing,
                     bool cancelled) override;

private:
    void updateButtons();

    // The frame's own widgets; tests find them by objectName.
    kit::TPNGButton *btApp = nullptr;    // 添加附件
    kit::TPNGButton *btUpload = nullptr; // 挂接到档案
    kit::TPNGButton *btDelete = nullptr; // 移去
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;

    std::unique_ptr<Ui::TfrAttachment> m_ui;

    QString m_listedTable;
    int m_listedRow = -1;
    QString m_doomedPath; // the stored file the open delete question is about
    QString m_doomedName;
};

} // namespace folioman::client
