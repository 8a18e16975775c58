#include "AttachFrame.h"

#include "Error.h"
#include "LiBox.h"
#include "PNGButton.h"
#include "cDM.h"
#include "fmMain.h"
#include "fmShowTop.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QListWidgetItem>
#include <QProgressBar>

namespace folioman::client {

using folioman::kit::ShowTips;

namespace {

constexpr int PathRole = Qt::UserRole + 1;

QListWidgetItem *fileEntry(const QString &name)
{
    auto *item = new QListWidgetItem(name);
    const QImage image = cDM ? cDM->FileIcons.value(FileIconIndex(name)) : QImage();
    if (!image.isNull())
        item->setIcon(QIcon(QPixmap::fromImage(image)));
    return item;
}

} // namespace

TAttachFrame::TAttachFrame(QWidget *parent) : TfrBase(parent) {}

void TAttachFrame::setListWidgets(kit::TLiBox *list, QLabel *status, QProgressBar *bar)
{
    ListBox1 = list;
    Label0 = status;
    ProgressBar1 = bar;
}

TAttachFrame::~TAttachFrame()
{
    // The file being copied is finished; the rest of the job is dropped with the frame.
    delete m_job.data();
}

void TAttachFrame::waitIdle()
{
    if (m_job)
        m_job->waitForEnd();
}

void TAttachFrame::cancelCopies()
{
    if (m_job)
        m_job->cancel();
}

void TAttachFrame::addPending(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        QListWidgetItem *item = fileEntry(ShownFileName(path));
        ListBox1->addItem(item);
        item->setData(PathRole, path);
        item->setToolTip(path);
    }
    ListBox1->viewport()->update();
}

QString TAttachFrame::pendingPath(const QListWidgetItem *item)
{
    return item ? item->data(PathRole).toString() : QString();
}

QList<QListWidgetItem *> TAttachFrame::pendingItems() const
{
    QList<QListWidgetItem *> items;
    for (int i = 0; i < ListBox1->count(); ++i)
        if (isPending(ListBox1->item(i)))
            items.append(ListBox1->item(i));
    return items;
}

void TAttachFrame::placeBesideEntry(QWidget *button, int index, int gap, int dy)
{
    if (Busy() || index < 0 || index >= ListBox1->count())
        return;
    const QRect r = ListBox1->ItemRect(index, false);
    const int x = std::min(r.right() + gap, ListBox1->viewport()->width() - button->width());
    button->move(std::max(0, x), r.top() + dy);
    button->show();
    button->raise();
}

void TAttachFrame::listStored(const QString &folder, int at)
{
    try {
        const QStringList names = cDM->AttachList(folder);
        for (const QString &name : names)
            ListBox1->insertItem(at++, fileEntry(name));
    } catch (const Error &e) {
        ShowTips(e.text(), 2500);
    }
    ListBox1->viewport()->update();
}

bool TAttachFrame::event(QEvent *e)
{
    if (int(e->type()) == TDropFilesEvent::Type) {
        // Drops are taken while a job runs too; the next job takes them.
        if (acceptsDrops())
            addPending(static_cast<TDropFilesEvent *>(e)->files());
        return true;
    }
    return TfrBase::event(e);
}

void TAttachFrame::runCopies(const QList<CopyTask> &tasks, const QList<QListWidgetItem *> &items)
{
    if (Busy())
        return;
    if (m_job)
        m_job->deleteLater(); // ended; it may still be delivering its last signal
    m_jobItems = items;
    m_copied.clear();
    m_missing.clear();
    m_missingAt.clear();
    m_failure.clear();
    auto *job = new TCopyJob(tasks, this);
    m_job = job;
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    connect(job, &TCopyJob::fileStarted, this, [this](int i) {
        ProgressBar1->setValue(0);
        if (QListWidgetItem *item = m_jobItems.value(i))
            ListBox1->setCurrentItem(item);
        copyStarted(i, int(m_job->tasks().size()));
    });
    connect(job, &TCopyJob::progress, ProgressBar1, &QProgressBar::setValue);
    connect(job, &TCopyJob::fileDone, this, [this](int i, bool copied) {
        if (copied) {
            m_copied.append(i);
            if (QListWidgetItem *item = m_jobItems.value(i))
                item->setData(PathRole, QVariant());
        } else {
            m_missing.append(ShownFileName(m_job->tasks().at(i).source));
            m_missingAt.append(i);
        }
    });
    connect(job, &TCopyJob::failed, this, [this](int, const QString &text) { m_failure = text; });
    connect(job, &TCopyJob::finished, this, [this](bool cancelled) {
        ProgressBar1->hide();
        // A source that was not there is not an attachment: its entry goes.
        for (int i : std::as_const(m_missingAt))
            delete m_jobItems.value(i);
        m_jobItems.clear();
        ListBox1->viewport()->update();
        copiesEnded(m_copied, m_failure, m_missing, cancelled);
    });
    job->start(); // its signals are queued: none arrives before copiesStarted has run
    copiesStarted();
}

void TAttachFrame::copiesEnded(const QList<int> &, const QString &failure, const QStringList &missing, bool)
{
    reportProblems(failure, missing);
}

void TAttachFrame::reportProblems(const QString &failure, const QStringList &missing)
{
    QStringList lines;
    if (!missing.isEmpty())
        lines << QStringLiteral("文件不存在，未挂接：") + missing.join(QStringLiteral("、"));
    if (!failure.isEmpty())
        lines << QStringLiteral("挂接中断：") + failure;
    if (!lines.isEmpty())
        ShowTips(lines.join(QLatin1Char('\n')), 2500);
}

} // namespace folioman::client
