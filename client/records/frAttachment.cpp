#include "frAttachment.h"
#include "ui_frAttachment.h"

#include "Dialogs.h"
#include "Error.h"
#include "LiBox.h"
#include "PNGButton.h"
#include "Shell.h"
#include "cDM.h"
#include "fmMain.h"
#include "fmShowTop.h"

#include <QFile>
#include <QLabel>
#include <QListWidgetItem>
#include <QProgressBar>
#include <QSet>

namespace folioman::client {

using folioman::kit::ShowTips;

using kit::TPNGButton;

TfrAttachment::TfrAttachment(QWidget *parent) : TAttachFrame(parent), m_ui(std::make_unique<Ui::TfrAttachment>())
{
    m_ui->setupUi(this);
    setListWidgets(m_ui->ListBox1, m_ui->Label0, m_ui->ProgressBar1);
    btApp = m_ui->btApp;
    btUpload = m_ui->btUpload;
    btDelete = m_ui->btDelete;
    Label1 = m_ui->Label1;
    Label2 = m_ui->Label2;
    // 移去 sits on the entry it removes, inside the list.
    btDelete->setParent(ListBox1->viewport());
    btDelete->hide();
    ListBox1->Color = kit::clCream;

    connect(btApp, &TPNGButton::clicked, this, &TfrAttachment::btAppClick);
    connect(btUpload, &TPNGButton::clicked, this, &TfrAttachment::btUploadClick);
    connect(btDelete, &TPNGButton::clicked, this, &TfrAttachment::btDeleteClick);
    connect(ListBox1, &kit::TLiBox::changed, this, &TfrAttachment::ListBox1Change);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        ListBox1->setCurrentItem(item);
        ListBox1DblClick();
    });
    bindDrag(this);
    updateButtons();
}

TfrAttachment::~TfrAttachment() = default;

QString TfrAttachment::RecordFolderPath() const
{
    return RowId > 0 ? RecordFolder(TableName, RowId) : QString();
}

void TfrAttachment::LoadAttachList()
{
    waitIdle();
    btDelete->hide();
    // A record saved for the first time keeps the files added while it had no row_id.
    const bool keepPending = m_listedRow == 0 && m_listedTable == TableName;
    for (int i = ListBox1->count() - 1; i >= 0; --i)
        if (!keepPending || !isPending(ListBox1->item(i)))
            delete ListBox1->takeItem(i);
    m_listedTable = TableName;
    m_listedRow = RowId;
    updateButtons();
    if (RowId <= 0)
        return;
    try {
        listStored(RecordFolderPath());
    } catch (const Error &e) {
        ShowTips(e.text(), 2500);
    }
}

void TfrAttachment::updateButtons()
{
    btApp->setEnabled(!Busy());
    btUpload->setEnabled(!Busy() && RowId > 0);
    Label0->setText(RowId > 0 ? QString() : QStringLiteral("条目保存后才能挂接附件"));
}

void TfrAttachment::btAppClick()
{
    if (Busy())
        return;
    btDelete->hide();
    addPending(win::GetOpenFileNames(this, QStringLiteral("添加附件")));
}

void TfrAttachment::btUploadClick()
{
    if (Busy() || RowId <= 0)
        return;
    // The folder is fixed here: the form may show another record before the copies end.
    QString folder;
    try {
        folder = RecordFolderPath();
    } catch (const Error &e) {
        ShowTips(e.text(), 2500);
        return;
    }
    QList<CopyTask> tasks;
    const QList<QListWidgetItem *> items = pendingItems();
    for (QListWidgetItem *item : items)
        tasks.append({pendingPath(item), folder + ShownFileName(pendingPath(item))});
    if (tasks.isEmpty())
        return;
    runCopies(tasks, items);
}

void TfrAttachment::copiesStarted()
{
    btDelete->hide();
    updateButtons();
}

void TfrAttachment::copiesEnded(const QList<int> &copied, const QString &failure, const QStringList &missing,
                                bool cancelled)
{
    TAttachFrame::copiesEnded(copied, failure, missing, cancelled);
    // A file mounted under the name of a stored one replaced it: the list shows it once.
    QSet<QString> stored;
    for (int i = 0; i < ListBox1->count(); ++i) {
        QListWidgetItem *item = ListBox1->item(i);
        if (isPending(item))
            continue;
        if (stored.contains(item->text()))
            delete ListBox1->takeItem(i--);
        else
            stored.insert(item->text());
    }
    updateButtons();
}

void TfrAttachment::ListBox1Change(int index)
{
    placeBesideEntry(btDelete, index, 2, -1);
}

void TfrAttachment::btDeleteClick()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item)
        return;
    if (isPending(item)) {
        delete item;
        btDelete->hide();
        return;
    }
    if (!fmMain)
        return;
    m_doomedName = item->text();
    m_doomedPath = RecordFolderPath() + m_doomedName;
    QPointer<TfrAttachment> self(this);
    fmMain->ShowConfirm(QStringLiteral("要删除附件\"") + m_doomedName + QStringLiteral("\"吗"),
                        [self](TPNGButton *sender) {
                            if (self)
                                self->cbClick(sender ? sender->Tag : 0);
                        });
}

void TfrAttachment::cbClick(int tag)
{
    if (tag != 1 || m_doomedPath.isEmpty())
        return;
    const QString path = std::exchange(m_doomedPath, QString());
    if (!QFile::exists(path) || !QFile::remove(path))
        return;
    const QList<QListWidgetItem *> hits = ListBox1->findItems(m_doomedName, Qt::MatchExactly);
    for (QListWidgetItem *hit : hits)
        if (!isPending(hit)) {
            delete hit;
            break;
        }
    ShowTips(QStringLiteral("已删除!"), 600);
    btDelete->hide();
}

void TfrAttachment::ListBox1DblClick()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item)
        return;
    try {
        // Opened where it lies, as a document: an attached program is never started.
        win::OpenDocument(isPending(item) ? pendingPath(item) : RecordFolderPath() + item->text());
    } catch (const Error &e) {
        ShowTips(e.text(), 2500);
    }
}

} // namespace folioman::client
