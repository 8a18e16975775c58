#pragma once
// The read-only attachment list of the record detail view: lists a record's files and copies one
// ("下载") or all of them ("全部下载") into the program's download folder, then opens each copy
// as a document. Only a copy that was really made is said to be saved and opened.
#include "AttachFrame.h"

#include <memory>

namespace Ui { class TfrShowAttach; }

namespace folioman::client {

class TfrShowAttach : public TAttachFrame
{
    Q_OBJECT
public:
    explicit TfrShowAttach(QWidget *parent = nullptr);
    ~TfrShowAttach() override;

    int RowId = 0;
    QString TableName;
    // <state>/downfile/, made by the data module at start.
    QString DownloadFolder;

    void LoadAttachList();
    void btDownFileClick();
    void btUploadClick();
    void ListBox1Change(int index);

protected:
    bool acceptsDrops() const override { return false; }
    void copiesStarted() override;
    void copiesEnded(const QList<int> &copied, const QString &failure, const QStringList &missing,
                     bool cancelled) override;

private:
    // The frame's own widgets; tests find them by objectName.
    kit::TPNGButton *btDownFile = nullptr; // 下载
    kit::TPNGButton *btUpload = nullptr;   // 全部下载

    void download(const QList<QListWidgetItem *> &items);
    QList<CopyTask> m_tasks;
    std::unique_ptr<Ui::TfrShowAttach> m_ui;
};

} // namespace folioman::client
