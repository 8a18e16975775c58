#pragma once
// The attachment store: a record's files lie in <attachment root><table>/<row_id>/ under their
// own names, with no database row per file. Here are the folder arithmetic, the copy routine
// every attachment frame uses, and the copy job that runs a list of copies away from the window
// thread, reporting progress, so that a long copy never freezes a window without a progress bar.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

namespace folioman::client {

// The name a file is shown and stored under: the text after the last "/" or "\" (else after
// the last ":"), the whole of it. Commas and quotes stay: the listing carries them.
QString ShownFileName(const QString &path);

// The extension the batch scan and the server's listing test: after the last "." of the name
// part, without its last character ("jp" for .jpg, "doc" for .docx); "" when there is none.
QString ExtractExtNoDot(const QString &name);
// Whether name passes the extension filter (a substring test of the lower-cased extension).
bool PassesExtFilter(const QString &name, const QString &filter);

// The slot of the data module's file icons for a file: 2 pictures, 3 sound and video, 5
// drawings, 0 any other file.
int FileIconIndex(const QString &name);

// The folder of one record: attachment root + table + "/" + row_id + "/". A table name that is
// not a plain identifier, or a row_id that is not positive, throws folioman::Error: such a
// folder would lie outside the table's own or be shared by every unsaved record.
QString RecordFolder(const QString &table, int rowId);

// Moves the folder of a deleted (or not yet existing) record out of the way, to
// <root><table>/deleted/<row_id>-<time>/, so that a later record given the same row_id never
// shows the old files. Answers where it went ("" when the record had no folder). Throws
// folioman::Error when the folder cannot be moved.
QString MoveAttachmentsAside(const QString &table, int rowId);

// Copies Source to Destination in chunks of a hundredth of the file (a file under 100 bytes in
// one chunk, an empty file with no progress call), calling progress(total, remaining) after
// each chunk with the bytes still to copy before that chunk is deducted. False, with nothing
// created, when Source is not an existing file. The copy lands under Destination's name only
// when it is complete: an existing file is replaced then, never left half-written. Throws
// folioman::Error when Source cannot be read or Destination cannot be written.
using CopyProgress = std::function<void(qint64 total, qint64 remaining)>;
bool CopyWithProgress(const QString &source, const QString &destination, const CopyProgress &progress = {});

// One copy of a job: its source and the complete destination path, fixed when the job is made.
struct CopyTask
{
    QString source;
    QString destination;
};

// Runs its copies one after the other on a thread of its own, creating missing folders first.
// Signals arrive on the thread that made the job. cancel() stops it between two files. The
// destructor cancels and waits for the file being copied.
class TCopyJob : public QObject
{
    Q_OBJECT
public:
    explicit TCopyJob(QList<CopyTask> tasks, QObject *parent = nullptr);
    ~TCopyJob() override;

    void start();
    // Ends the job after the file being copied (the first one when it has not begun yet).
    void cancel() { m_cancel = true; }
    bool running() const { return m_running; }
    const QList<CopyTask> &tasks() const { return m_tasks; }
    // Waits, keeping the window alive, until the job has ended.
    void waitForEnd();

signals:
    void fileStarted(int index);
    void progress(int percent); // of the current file, 0..99
    // The copy of task index ended: copied is false when the source was not a file.
    void fileDone(int index, bool copied);
    void failed(int index, const QString &text); // the job stops at that file
    // After the last file, a failure or a cancel; cancelled tells which.
    void finished(bool cancelled);

private:
    void runAll();

    QList<CopyTask> m_tasks;
    QThread *m_thread = nullptr;
    std::atomic_bool m_cancel{false};
    bool m_cancelled = false; // written by the worker, read after it ended
    bool m_running = false;
};

} // namespace folioman::client
