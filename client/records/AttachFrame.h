#pragma once
// What the attachment frames share: a list of files, a progress bar and a copy job that runs
// away from the window thread while Busy is set. Entries are either stored (a file already in a
// record folder: no path) or pending (a file chosen or dropped but not yet copied: its full
// path rides on the entry). Dropped files arrive from the main window as TDropFilesEvent.
#include "AttachStore.h"
#include "frBase.h"

#include <QPointer>

class QLabel;
class QListWidgetItem;
class QProgressBar;

namespace folioman::kit { class TLiBox; class TPNGButton; }

namespace folioman::client {

class TAttachFrame : public kit::TfrBase
{
    Q_OBJECT
public:
    ~TAttachFrame() override;

    bool Busy() const { return m_job && m_job->running(); }
    // Returns once no copy runs; the window stays alive meanwhile (its bar keeps moving).
    void waitIdle();
    // Stops a running job after the file being copied.
    void cancelCopies();

    // Pending entries for these files, in this order (shown names by ShownFileName).
    void addPending(const QStringList &paths);
    // The full path a pending entry holds, "" for a stored one.
    static QString pendingPath(const QListWidgetItem *item);
    static bool isPending(const QListWidgetItem *item) { return !pendingPath(item).isEmpty(); }
    QList<QListWidgetItem *> pendingItems() const;

protected:
    explicit TAttachFrame(QWidget *parent);
    // The list, the status line and the bar of the frame's form, once it is set up.
    void setListWidgets(kit::TLiBox *list, QLabel *status, QProgressBar *bar);

    // The widgets every attachment frame has; tests find them by objectName.
    kit::TLiBox *ListBox1 = nullptr;
    QLabel *Label0 = nullptr;       // what the last job did
    QProgressBar *ProgressBar1 = nullptr;

    bool event(QEvent *e) override;

    // Shows button gap pixels right of entry index's text (kept inside the list) unless a job
    // runs; a row that does not exist does nothing.
    void placeBesideEntry(QWidget *button, int index, int gap, int dy);
    // Inserts the files the server lists in folder as stored entries from row at on; a
    // failure is said in a toast and leaves the list as it was.
    void listStored(const QString &folder, int at = 0);
    // Starts the copies; item i (may be null) follows task i: it becomes stored when its copy
    // is done and leaves the list when its source was missing.
    void runCopies(const QList<CopyTask> &tasks, const QList<QListWidgetItem *> &items);
    // Whether drops are taken (the mounting frames); the download list takes none.
    virtual bool acceptsDrops() const { return true; }
    // Around a job: the frame enables and disables its own buttons.
    virtual void copiesStarted() {}
    // The copies of the last job started (none before the first).
    QList<CopyTask> jobTasks() const { return m_job ? m_job->tasks() : QList<CopyTask>(); }
    // Task index of count begins.
    virtual void copyStarted(int index, int count) { Q_UNUSED(index); Q_UNUSED(count); }
    // copied: the tasks whose copy was done; failure: the text of the error that stopped the
    // job ("" when none); missing: shown names of sources that were not files.
    virtual void copiesEnded(const QList<int> &copied, const QString &failure, const QStringList &missing,
                             bool cancelled);
    // Says what was missing or failed in a toast; the frames call it from copiesEnded.
    void reportProblems(const QString &failure, const QStringList &missing);

private:
    QPointer<TCopyJob> m_job;
    QList<QListWidgetItem *> m_jobItems;
    QList<int> m_copied;
    QStringList m_missing;
    QList<int> m_missingAt;
    QString m_failure;
};

} // namespace folioman::client
