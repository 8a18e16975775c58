#include "AttachStore.h"

#include "ClientGlobals.h"
#include "Error.h"
#include "SqlText.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace folioman::client {

QString ShownFileName(const QString &path)
{
    qsizetype start = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    if (start < 0)
        start = path.lastIndexOf(u':');
    return path.mid(start + 1);
}

QString ExtractExtNoDot(const QString &name)
{
    const QString own = ShownFileName(name);
    const qsizetype dot = own.lastIndexOf(u'.');
    if (dot < 0)
        return QString();
    QString ext = own.mid(dot + 1);
    ext.chop(1);
    return ext;
}

bool PassesExtFilter(const QString &name, const QString &filter)
{
    const QString ext = ExtractExtNoDot(name).toLower();
    return !ext.isEmpty() && filter.contains(ext);
}

int FileIconIndex(const QString &name)
{
    const QString own = ShownFileName(name);
    const QString ext = own.mid(own.lastIndexOf(u'.') + 1).toLower();
    static const QStringList pictures{"gif", "jpg", "jpeg", "png", "tif", "tiff", "bmp"};
    static const QStringList media{"mp3", "mp4", "avi", "wav", "wmv"};
    static const QStringList drawings{"dwg", "dws", "dwt", "dxf"};
    if (!own.contains(u'.'))
        return 0;
    if (pictures.contains(ext))
        return 2;
    if (media.contains(ext))
        return 3;
    if (drawings.contains(ext))
        return 5;
    return 0;
}

static QString tableFolder(const QString &table)
{
    if (!folioman::kit::IsSqlIdentifier(table))
        throw Error(QStringLiteral("无效的档案表名: %1").arg(table));
    QString root = Globals().AttachRoot;
    if (!root.endsWith(u'/') && !root.endsWith(u'\\'))
        root += u'/';
    return root + table + u'/';
}

QString RecordFolder(const QString &table, int rowId)
{
    if (rowId <= 0)
        throw Error(QStringLiteral("条目尚未保存，不能挂接附件"));
    return tableFolder(table) + QString::number(rowId) + u'/';
}

QString MoveAttachmentsAside(const QString &table, int rowId)
{
    const QString folder = RecordFolder(table, rowId);
    if (!QFileInfo(folder).isDir())
        return QString();
    const QString asideRoot = tableFolder(table) + QStringLiteral("deleted/");
    QString target = asideRoot + QString::number(rowId) + u'-'
                     + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    for (int n = 1; QFileInfo::exists(target + u'/'); ++n)
        target = target.section(u'~', 0, 0) + u'~' + QString::number(n);
    if (!QDir().mkpath(asideRoot) || !QDir().rename(QDir::cleanPath(folder), target))
        throw Error(QStringLiteral("无法移开已删除条目的附件目录: %1").arg(folder));
    return target + u'/';
}

bool CopyWithProgress(const QString &source, const QString &destination, const CopyProgress &progress)
{
    const QFileInfo info(source);
    if (!info.exists() || !info.isFile())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取文件 %1: %2").arg(source, in.errorString()));
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("无法写入文件 %1: %2").arg(destination, out.errorString()));
    const qint64 total = in.size();
    const qint64 chunk = total < 100 ? total : total / 100;
    qint64 remaining = total;
    QByteArray buffer;
    while (remaining > 0) {
        const qint64 n = std::min(chunk, remaining);
        buffer = in.read(n);
        if (buffer.size() != n)
            throw Error(QStringLiteral("无法读取文件 %1: %2").arg(source, in.errorString()));
        if (out.write(buffer) != n)
            throw Error(QStringLiteral("无法写入文件 %1: %2").arg(destination, out.errorString()));
        if (progress)
            progress(total, remaining);
        remaining -= n;
    }
    if (!out.commit())
        throw Error(QStringLiteral("无法写入文件 %1: %2").arg(destination, out.errorString()));
    return true;
}

TCopyJob::TCopyJob(QList<CopyTask> tasks, QObject *parent) : QObject(parent), m_tasks(std::move(tasks)) {}

TCopyJob::~TCopyJob()
{
    m_cancel = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void TCopyJob::start()
{
    if (m_thread)
        return;
    m_running = true;
    m_cancelled = false;
    m_thread = QThread::create([this] { runAll(); });
    // Emitted on the worker, delivered here after every signal the worker sent before it.
    connect(m_thread, &QThread::finished, this, [this] {
        m_running = false;
        emit finished(m_cancelled);
    });
    m_thread->start();
}

void TCopyJob::waitForEnd()
{
    if (!m_running)
        return;
    QEventLoop loop;
    connect(this, &TCopyJob::finished, &loop, &QEventLoop::quit);
    // The frame may be freed meanwhile (its list closed): the wait ends with the job.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

void TCopyJob::runAll()
{
    for (int i = 0; i < m_tasks.size(); ++i) {
        // Stopping takes effect between two files: the first file is the one being copied
        // from start() on, even before this thread reaches it.
        if (i > 0 && m_cancel) {
            m_cancelled = true;
            return;
        }
        const CopyTask &task = m_tasks.at(i);
        emit fileStarted(i);
        try {
            const QString folder = QFileInfo(task.destination).absolutePath();
            if (!QFileInfo::exists(task.source) || !QFileInfo(task.source).isFile()) {
                emit fileDone(i, false);
                continue;
            }
            if (!QDir().mkpath(folder))
                throw Error(QStringLiteral("无法创建附件目录 %1").arg(folder));
            int shown = -1;
            const bool copied = CopyWithProgress(task.source, task.destination, [&](qint64 total, qint64 remaining) {
                const int percent = int((1.0 - double(remaining) / double(total)) * 100);
                if (percent != shown)
                    emit progress(shown = percent);
            });
            emit fileDone(i, copied);
        } catch (const Error &e) {
            emit failed(i, e.text());
            return;
        }
    }
}

} // namespace folioman::client
