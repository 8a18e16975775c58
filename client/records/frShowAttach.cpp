#include "frShowAttach.h"
#include "ui_frShowAttach.h"

#include "Error.h"
#include "LiBox.h"
#include "PNGButton.h"
#include "Paths.h"
#include "Shell.h"
#include "fmShowTop.h"

#include <QLabel>
#include <QListWidgetItem>
#include <QProgressBar>

namespace folioman::client {

using folioman::kit::ShowTips;

using kit::TPNGButton;

TfrShowAttach::TfrShowAttach(QWidget *parent) : TAttachFrame(parent), m_ui(std::make_unique<Ui::TfrShowAttach>())
{
    m_ui->setupUi(this);
    setListWidgets(m_ui->ListBox1, m_ui->Label0, m_ui->ProgressBar1);
    btDownFile = m_ui->btDownFile;
    btUpload = m_ui->btUpload;
    DownloadFolder = win::statePath(QStringLiteral("downfile/"));
    btDownFile->setParent(ListBox1->viewport());
    btDownFile->hide();
    connect(btDownFile, &TPNGButton::clicked, this, &TfrShowAttach::btDownFileClick);
    connect(btUpload, &TPNGButton::clicked, this, &TfrShowAttach::btUploadClick);
    connect(ListBox1, &kit::TLiBox::changed, this, &TfrShowAttach::ListBox1Change);
    bindDrag(this);
}

TfrShowAttach::~TfrShowAttach() = default;

void TfrShowAttach::LoadAttachList()
{
    waitIdle();
    ListBox1->clear();
    btDownFile->hide();
    Label0->clear();
    if (RowId <= 0)
        return;
    try {
        listStored(RecordFolder(TableName, RowId));
    } catch (const Error &e) {
        ShowTips(e.text(), 2500);
    }
}

void TfrShowAttach::ListBox1Change(int index)
{
    placeBesideEntry(btDownFile, index, 2, 0);
}

void TfrShowAttach::btDownFileClick()
{
    if (QListWidgetItem *item = ListBox1->currentItem())
        download({item});
}

void TfrShowAttach::btUploadClick()
{
    QList<QListWidgetItem *> items;
    for (int i = 0; i < ListBox1->count(); ++i)
        items.append(ListBox1->item(i));
    download(items);
}

void TfrShowAttach::download(const QList<QListWidgetItem *> &items)
{
    if (Busy() || items.isEmpty() || RowId <= 0)
        return;
    QString folder;
    try {
        folder = RecordFolder(TableName, RowId);
    } catch (const Error &e) {
        ShowTips(e.text(), 2500);
        return;
    }
    m_tasks.clear();
    for (QListWidgetItem *item : items)
        m_tasks.append({folder + item->text(), DownloadFolder + item->text()});
    Label0->setText(QStringLiteral("  "));
    // The entries are stored ones: none of them is changed by the copy.
    runCopies(m_tasks, {});
}

void TfrShowAttach::copiesStarted()
{
    btDownFile->setEnabled(false);
    btUpload->setEnabled(false);
}

void TfrShowAttach::copiesEnded(const QList<int> &copied, const QString &failure, const QStringList &missing,
                                bool)
{
    btDownFile->setEnabled(true);
    btUpload->setEnabled(true);
    QStringList saved;
    QStringList refused;
    for (int i : copied) {
        const CopyTask &task = m_tasks.at(i);
        saved << ShownFileName(task.destination);
        try {
            win::OpenDocument(task.destination);
        } catch (const Error &e) {
            refused << e.text();
        }
    }
    QStringList lines;
    if (!saved.isEmpty())
        lines << QStringLiteral("收到数据已保存!!") << QStringLiteral("保存到：") + saved.join(QStringLiteral("、"));
    if (!missing.isEmpty())
        lines << QStringLiteral("下载失败，附件不存在：") + missing.join(QStringLiteral("、"));
    if (!failure.isEmpty())
        lines << QStringLiteral("下载失败：") + failure;
    lines << refused;
    Label0->setText(lines.join(QLatin1Char('\n')));
    if (!failure.isEmpty() || !missing.isEmpty())
        ShowTips(lines.mid(saved.isEmpty() ? 0 : 2).join(QLatin1Char('\n')), 2500);
}

} // namespace folioman::client
