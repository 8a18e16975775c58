// The attachment store and its frames against the real vaultkeeper: the copy routine and the
// folder arithmetic, attaching through the record form of a real main window with progress,
// listing through the server, opening through the shell seam, drops, the folder a copy lands in
// while the form moves on, new and deleted records, batch mounting by a link field and download.
#include "AttachStore.h"
#include "ButtonEdit.h"
#include "ClientDataSet.h"
#include "ClientFixture.h"
#include "ClientGlobals.h"
#include "DBGridEh.h"
#include "DataPacket.h"
#include "Dialogs.h"
#include "Error.h"
#include "IniFile.h"
#include "LiBox.h"
#include "TrPanel.h"
#include "PNGButton.h"
#include "Paths.h"
#include "RecordCategory.h"
#include "ShellRecorder.h"
#include "SqlText.h"
#include "TableDesc.h"
#include "cDM.h"
#include "FormWidgets.h"
#include "fmMain.h"
#include "frAttachUpload.h"
#include "frAttachment.h"
#include "frDataEdit.h"
#include "frDataItem.h"
#include "frShowAttach.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace folioman::client;
using folioman::test::RecordCategory;
using folioman::test::formWidget;
namespace win = folioman::win;

namespace {

void writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    f.write(bytes);
}

QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A widget of an attachment frame, found by its objectName.
template <typename T>
T *part(QObject *frame, const char *name)
{
    return folioman::test::formWidget<T>(frame, QLatin1String(name));
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestAttachments : public QObject
{
    Q_OBJECT
    folioman::test::ClientFixture m_fx;
    folioman::test::ShellRecorder m_shell;
    RecordCategory m_cat;
    folioman::kit::TUserRec m_admin;
    QTemporaryDir m_src;

    QString t() const { return m_cat.tables.first(); }
    QString src(const QString &name) const { return m_src.filePath(name); }
    int count(const QString &sql)
    {
        folioman::data::DataPacket p;
        cDM->QueryData(sql, p);
        return p.rows.value(0).value(0).toInt();
    }
    int rowIdOf(const QString &archiveNo)
    {
        return count("SELECT row_id FROM " + t() + " WHERE ArchiveNo=" + folioman::kit::QuotedSql(archiveNo));
    }

    // A main window holding the formal list of the category, searched, with the record form
    // open on the list's first record.
    struct Screen
    {
        std::unique_ptr<TfmMain> main;
        TfrDataEdit *list = nullptr;
        TfrDataItem *form = nullptr;
        TfrAttachment *frame = nullptr;
    };
    Screen openForm()
    {
        Screen s;
        s.main = std::make_unique<TfmMain>();
        s.main->resize(1200, 800);
        s.list = new TfrDataEdit(t(), s.main.get());
        s.list->resize(1000, 700);
        formWidget<folioman::kit::TButtonEdit>(s.list, "EditBox")->setText(QString());
        s.list->EditBoxButtonClick();
        s.list->CDS->first();
        s.main->show();
        s.list->show();
        if (!QTest::qWaitForWindowExposed(s.main.get()))
            return s;
        QTest::mouseDClick(formWidget<TDBGridEh>(s.list, "DBGrid1")->viewport(), Qt::LeftButton, {}, QPoint(30, 10));
        s.form = s.list->RecordForm();
        s.frame = s.form ? s.form->AttachmentFrame() : nullptr;
        return s;
    }
    void waitIdle(TAttachFrame *frame) { QTRY_VERIFY_WITH_TIMEOUT(!frame->Busy(), 20000); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_src.isValid());
        m_fx.start();
        QVERIFY(m_fx.logOnToServer(QStringLiteral("tst-attachments")));
        m_admin = Globals().CurrentUser;
        m_cat = folioman::test::CreateRecordCategory(2, QStringLiteral("测试附件档案"), 12);
        win::setShellRunner(&m_shell);
    }

    void cleanupTestCase()
    {
        win::setShellRunner(nullptr);
        m_fx.stop();
    }

    void init()
    {
        Globals().CurrentUser = m_admin;
        m_fx.toasts.clear();
        m_shell.commands.clear();
        win::dialogs::clear();
    }

    // ---- the store ------------------------------------------------------------------------

    void shownFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("windows path") << "C:\\scan\\A-01.jpg" << "A-01.jpg";
        QTest::newRow("posix path") << "/tmp/scan/b.doc" << "b.doc";
        QTest::newRow("drive only") << "D:notes.txt" << "notes.txt";
        QTest::newRow("bare name") << "plain.pdf" << "plain.pdf";
        QTest::newRow("comma kept") << "/tmp/a,b.jpg" << "a,b.jpg";
        QTest::newRow("quote kept") << "/tmp/O'Neil.jpg" << "O'Neil.jpg";
    }
    void shownFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(ShownFileName(path), shown);
    }

    void extensionFilter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("passes");
        QTest::newRow("jpg") << "a.jpg" << true;
        QTest::newRow("upper case") << "A.JPG" << true;
        QTest::newRow("docx as doc") << "a.docx" << true;
        QTest::newRow("tiff as tif") << "a.tiff" << true;
        QTest::newRow("dwg") << "plan.dwg" << true;
        QTest::newRow("xlsx") << "a.xlsx" << false;
        QTest::newRow("no extension") << "readme" << false;
        QTest::newRow("one letter") << "a.c" << false;
        QTest::newRow("dot in folder only") << "/tmp/x.jpg/readme" << false;
    }
    void extensionFilter()
    {
        QFETCH(QString, name);
        QFETCH(bool, passes);
        QCOMPARE(PassesExtFilter(name, Globals().ExtFilter), passes);
    }

    void fileIcon_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("slot");
        QTest::newRow("picture") << "scan.JPG" << 2;
        QTest::newRow("tiff") << "/tmp/a.b/page.tiff" << 2;
        QTest::newRow("video") << "talk.mp4" << 3;
        QTest::newRow("drawing") << "plan.dwg" << 5;
        QTest::newRow("document") << "letter.pdf" << 0;
        QTest::newRow("no extension") << "/tmp/x.jpg/readme" << 0;
    }
    void fileIcon()
    {
        QFETCH(QString, name);
        QFETCH(int, slot);
        QCOMPARE(FileIconIndex(name), slot);
    }

    // Chunks of a hundredth, one chunk under 100 bytes, none for an empty file; the progress
    // sees the bytes still to copy before each chunk.
    void copyWithProgress_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("calls");
        QTest::addColumn<qint64>("firstRemaining");
        QTest::addColumn<qint64>("lastRemaining");
        QTest::newRow("empty") << qint64(0) << 0 << qint64(-1) << qint64(-1);
        QTest::newRow("50 bytes") << qint64(50) << 1 << qint64(50) << qint64(50);
        QTest::newRow("1000 bytes") << qint64(1000) << 100 << qint64(1000) << qint64(10);
        QTest::newRow("1050 bytes") << qint64(1050) << 105 << qint64(1050) << qint64(10);
    }
    void copyWithProgress()
    {
        QFETCH(qint64, size);
        QFETCH(int, calls);
        QFETCH(qint64, firstRemaining);
        QFETCH(qint64, lastRemaining);
        QTemporaryDir dir;
        const QString from = dir.filePath("in.bin"), to = dir.filePath("out.bin");
        writeFile(from, size);
        QList<qint64> remaining;
        QVERIFY(CopyWithProgress(from, to, [&](qint64 total, qint64 left) {
            QCOMPARE(total, size);
            remaining << left;
        }));
        QCOMPARE(remaining.size(), calls);
        QCOMPARE(remaining.value(0, -1), firstRemaining);
        QCOMPARE(remaining.isEmpty() ? -1 : remaining.last(), lastRemaining);
        QFile a(from), b(to);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
    }

    void copyEdges()
    {
        QTemporaryDir dir;
        // a missing source or a folder is no file: nothing is created
        QVERIFY(!CopyWithProgress(dir.filePath("none.jpg"), dir.filePath("out.jpg")));
        QVERIFY(!CopyWithProgress(dir.path(), dir.filePath("out.jpg")));
        QVERIFY(!QFile::exists(dir.filePath("out.jpg")));
        // an existing destination is replaced whole
        writeFile(dir.filePath("new.txt"), 3);
        writeFile(dir.filePath("old.txt"), 500);
        QVERIFY(CopyWithProgress(dir.filePath("new.txt"), dir.filePath("old.txt")));
        QCOMPARE(QFileInfo(dir.filePath("old.txt")).size(), 3);
        // a destination that cannot be written fails loudly and leaves nothing behind
        writeFile(dir.filePath("blocker"), 1);
        QVERIFY_THROWS_EXCEPTION(folioman::Error, CopyWithProgress(dir.filePath("new.txt"), dir.filePath("blocker/x.txt")));
        QCOMPARE(filesIn(dir.path()), (QStringList{"blocker", "new.txt", "old.txt"}));
    }

    // A job stopped or freed at once still finishes the file it started with: the job began
    // when it was asked to, whether or not its thread got to the first file yet.
    void jobStoppedAtOnceFinishesItsFirstFile_data()
    {
        QTest::addColumn<bool>("freed");
        QTest::newRow("stopped") << false;
        QTest::newRow("freed") << true;
    }

    void jobStoppedAtOnceFinishesItsFirstFile()
    {
        QFETCH(bool, freed);
        QTemporaryDir dir;
        writeFile(dir.filePath("a.bin"), 4 << 20);
        writeFile(dir.filePath("b.bin"), 4 << 20);
        auto job = std::make_unique<TCopyJob>(QList<CopyTask>{{dir.filePath("a.bin"), dir.filePath("out/a.bin")},
                                                             {dir.filePath("b.bin"), dir.filePath("out/b.bin")}});
        QSignalSpy finished(job.get(), &TCopyJob::finished);
        job->start();
        if (freed) {
            job.reset();
        } else {
            job->cancel();
            job->waitForEnd();
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.at(0).at(0).toBool(), true);
        }
        QCOMPARE(QFileInfo(dir.filePath("out/a.bin")).size(), 4 << 20);
        QVERIFY(!QFileInfo::exists(dir.filePath("out/b.bin")));
    }

    void recordFolder()
    {
        QCOMPARE(RecordFolder(QStringLiteral("utwsjh"), 57), Globals().AttachRoot + "utwsjh/57/");
        QVERIFY_THROWS_EXCEPTION(folioman::Error, RecordFolder(QStringLiteral("../etc"), 1));
        QVERIFY_THROWS_EXCEPTION(folioman::Error, RecordFolder(QStringLiteral("utwsjh"), 0));
        QCOMPARE(MoveAttachmentsAside(QStringLiteral("utwsjh"), 99999), QString()); // no folder, nothing moved
    }

    // ---- the frame in the record form ------------------------------------------------------

    void attachWithProgressAndList()
    {
        Screen s = openForm();
        QVERIFY(s.frame);
        QCOMPARE(s.frame->RowId, s.form->RowId());
        QVERIFY(s.frame->RowId > 0);
        QVERIFY(s.frame->isVisibleTo(s.form));
        const QString folder = RecordFolder(t(), s.frame->RowId);
        QVERIFY(!QFileInfo::exists(folder)); // made only by the first copy
        writeFile(src("scan.jpg"), 3 << 20);
        writeFile(src("it's, here.pdf"), 700);
        writeFile(src("a,b.txt"), 40);
        writeFile(src("sheet.xlsx"), 10);
        win::dialogs::setNextFileNames({src("scan.jpg"), src("it's, here.pdf"), src("a,b.txt"), src("sheet.xlsx")});
        s.frame->btAppClick();
        QCOMPARE(texts(part<folioman::kit::TLiBox>(s.frame, "ListBox1")), (QStringList{"scan.jpg", "it's, here.pdf", "a,b.txt", "sheet.xlsx"}));
        QVERIFY(!QFileInfo::exists(folder)); // nothing copied before 挂接到档案

        QSignalSpy bar(part<QProgressBar>(s.frame, "ProgressBar1"), &QProgressBar::valueChanged);
        QTest::mouseClick(part<folioman::kit::TPNGButton>(s.frame, "btUpload"), Qt::LeftButton);
        QVERIFY(s.frame->Busy());
        QVERIFY(part<QProgressBar>(s.frame, "ProgressBar1")->isVisibleTo(s.frame));
        QVERIFY(!part<folioman::kit::TPNGButton>(s.frame, "btApp")->isEnabled());
        waitIdle(s.frame);
        QVERIFY(!part<QProgressBar>(s.frame, "ProgressBar1")->isVisibleTo(s.frame));
        QVERIFY(part<folioman::kit::TPNGButton>(s.frame, "btUpload")->isEnabled());
        QVERIFY2(bar.count() > 10, "the bar moved while the big file was copied");
        QVERIFY(s.frame->pendingItems().isEmpty());
        QCOMPARE(filesIn(folder), (QStringList{"a,b.txt", "it's, here.pdf", "scan.jpg", "sheet.xlsx"}));
        QCOMPARE(QFileInfo(folder + "scan.jpg").size(), 3 << 20);

        // the server lists what passes the filter, names with quotes and commas whole
        s.frame->LoadAttachList();
        QCOMPARE(texts(part<folioman::kit::TLiBox>(s.frame, "ListBox1")), (QStringList{"a,b.txt", "it's, here.pdf", "scan.jpg"}));
        QVERIFY(m_fx.toasts.isEmpty());

        // mounting a file under a stored name replaces the file and keeps one entry
        writeFile(src("scan.jpg"), 1000);
        s.frame->addPending({src("scan.jpg")});
        s.frame->btUploadClick();
        waitIdle(s.frame);
        QCOMPARE(texts(part<folioman::kit::TLiBox>(s.frame, "ListBox1")), (QStringList{"a,b.txt", "it's, here.pdf", "scan.jpg"}));
        QCOMPARE(QFileInfo(folder + "scan.jpg").size(), 1000);

        // removing a stored file asks first; 确定 removes file and entry
        part<folioman::kit::TLiBox>(s.frame, "ListBox1")->setCurrentRow(0);
        s.frame->btDeleteClick();
        QVERIFY(QFile::exists(folder + "a,b.txt"));
        s.frame->cbClick(1);
        QVERIFY(!QFile::exists(folder + "a,b.txt"));
        QCOMPARE(texts(part<folioman::kit::TLiBox>(s.frame, "ListBox1")), (QStringList{"it's, here.pdf", "scan.jpg"}));
        QCOMPARE(m_fx.toasts.value(0), qMakePair(QStringLiteral("已删除!"), 600));
    }

    // A listing the server refuses (here: a client root that is not the server's) is said with
    // the server's text and leaves the list empty.
    void listingRefusedByServer()
    {
        Screen s = openForm();
        QVERIFY(s.frame);
        const QString root = Globals().AttachRoot;
        QTemporaryDir elsewhere;
        Globals().AttachRoot = elsewhere.path() + "/";
        writeFile(RecordFolder(t(), s.frame->RowId) + "x.jpg", 5);
        s.frame->LoadAttachList();
        Globals().AttachRoot = root;
        QCOMPARE(part<folioman::kit::TLiBox>(s.frame, "ListBox1")->count(), 0);
        QCOMPARE(m_fx.toasts.size(), 1);
        QVERIFY2(m_fx.toasts.first().first.contains("附件路径不在附件目录"), qPrintable(m_fx.toasts.first().first));
    }

    // Stored files open where they lie, as documents: a .bat is handed to a viewer as its
    // argument, and a real program under any name is refused, never started.
    void openThroughShell()
    {
        Screen s = openForm();
        QVERIFY(s.frame);
        const QString folder = RecordFolder(t(), s.frame->RowId);
        writeFile(folder + "run.bat", 20);
        QFile::copy(QStringLiteral("/bin/true"), folder + "tool.pdf");
        s.frame->LoadAttachList();
        QCOMPARE(texts(part<folioman::kit::TLiBox>(s.frame, "ListBox1")).filter("run.bat").size(), 1);

        part<folioman::kit::TLiBox>(s.frame, "ListBox1")->setCurrentRow(texts(part<folioman::kit::TLiBox>(s.frame, "ListBox1")).indexOf("run.bat"));
        s.frame->ListBox1DblClick();
        QCOMPARE(m_shell.commands.size(), 1);
        const win::ShellCommand &c = m_shell.commands.first();
        QCOMPARE(c.file, folder + "run.bat");
        QVERIFY(c.program != c.file);
        QVERIFY(c.arguments.contains(folder + "run.bat"));

        part<folioman::kit::TLiBox>(s.frame, "ListBox1")->setCurrentRow(texts(part<folioman::kit::TLiBox>(s.frame, "ListBox1")).indexOf("tool.pdf"));
        s.frame->ListBox1DblClick();
        QCOMPARE(m_shell.commands.size(), 1);
        QCOMPARE(m_fx.toasts.size(), 1); // the refusal is said
    }

    // The main window hands dropped files to the attachment frame; they wait as pending.
    void droppedFileArrives()
    {
        Screen s = openForm();
        QVERIFY(s.frame);
        writeFile(src("dropped.doc"), 30);
        QVERIFY(s.main->WMDROPFILES({src("dropped.doc")}));
        QTRY_COMPARE(s.frame->pendingItems().size(), 1);
        QCOMPARE(s.frame->pendingItems().first()->text(), QStringLiteral("dropped.doc"));
        QCOMPARE(TAttachFrame::pendingPath(s.frame->pendingItems().first()), src("dropped.doc"));

        // the same through the window's own drag and drop
        writeFile(src("dragged.pdf"), 30);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(src("dragged.pdf"))});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!enter.isAccepted());
        QCoreApplication::sendEvent(s.main.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!drop.isAccepted());
        QCoreApplication::sendEvent(s.main.get(), &drop);
        QVERIFY(drop.isAccepted());
        QTRY_COMPARE(s.frame->pendingItems().size(), 2);
        QCOMPARE(s.frame->pendingItems().last()->text(), QStringLiteral("dragged.pdf"));
    }

    // A copy goes to the record shown when it started, even when the user steps to the next
    // record meanwhile: the step waits for the copy and then shows the next record's files.
    void copyFolderFixedAtStart()
    {
        Screen s = openForm();
        QVERIFY(s.frame);
        const int first = s.frame->RowId;
        writeFile(src("long.mp4"), 8 << 20);
        s.frame->addPending({src("long.mp4")});
        s.frame->btUploadClick();
        QVERIFY(s.frame->Busy());
        s.form->PNGButton1Click(); // 下一条 while the copy runs
        QVERIFY(!s.frame->Busy());
        const int second = s.form->RowId();
        QVERIFY(second != first);
        QCOMPARE(s.frame->RowId, second);
        QCOMPARE(QFileInfo(RecordFolder(t(), first) + "long.mp4").size(), 8 << 20);
        QVERIFY(!QFileInfo::exists(RecordFolder(t(), second) + "long.mp4"));
        QVERIFY(!texts(part<folioman::kit::TLiBox>(s.frame, "ListBox1")).contains("long.mp4"));

        // closing waits too
        s.frame->addPending({src("long.mp4")});
        s.frame->btUploadClick();
        QVERIFY(s.frame->Busy());
        QPointer<TfrDataItem> alive(s.form);
        s.form->btCloseClick();
        QCOMPARE(QFileInfo(RecordFolder(t(), second) + "long.mp4").size(), 8 << 20);
        QTRY_VERIFY(alive.isNull());
    }

    // The list goes away (its tab closed) while its form waits for a copy: the file being
    // copied is finished and the wait ends with the form, without touching it again.
    void formFreedWhileWaiting()
    {
        Screen s = openForm();
        QVERIFY(s.frame);
        const QString folder = RecordFolder(t(), s.frame->RowId);
        writeFile(src("big.mp3"), 8 << 20);
        s.frame->addPending({src("big.mp3")});
        s.frame->btUploadClick();
        QVERIFY(s.frame->Busy());
        QPointer<TfrDataItem> form(s.form);
        QTimer::singleShot(0, s.list, [list = s.list] { delete list; });
        s.form->PNGButton1Click();
        QVERIFY(form.isNull());
        QCOMPARE(QFileInfo(folder + "big.mp3").size(), 8 << 20);
    }

    // After 新增 the frame shows the new record: nothing can be mounted until it has a row_id,
    // files added meanwhile wait, and a leftover folder under the new row_id is moved aside.
    void newRecordGetsItsOwnFolder()
    {
        Screen s = openForm();
        QVERIFY(s.frame);
        s.form->btNewClick();
        QCOMPARE(s.frame->RowId, 0);
        QVERIFY(!part<folioman::kit::TPNGButton>(s.frame, "btUpload")->isEnabled());
        QVERIFY(part<folioman::kit::TLiBox>(s.frame, "ListBox1")->count() == 0);
        writeFile(src("new.pdf"), 64);
        s.frame->addPending({src("new.pdf")});
        s.frame->btUploadClick();
        QVERIFY(!s.frame->Busy());

        const int next = count("SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()"
                               " AND TABLE_NAME=" + folioman::kit::QuotedSql(t()));
        QVERIFY(next > 0);
        writeFile(RecordFolder(t(), next) + "stale.jpg", 10);
        s.form->btSubmitClick();
        QCOMPARE(s.form->RowId(), next);
        QCOMPARE(s.frame->RowId, next);
        QVERIFY(part<folioman::kit::TPNGButton>(s.frame, "btUpload")->isEnabled());
        QCOMPARE(texts(part<folioman::kit::TLiBox>(s.frame, "ListBox1")), QStringList{"new.pdf"}); // the stale file is not shown
        QVERIFY(!QFileInfo::exists(RecordFolder(t(), next) + "stale.jpg"));
        const QStringList aside = QDir(Globals().AttachRoot + t() + "/deleted").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(!aside.filter(QRegularExpression("^" + QString::number(next) + "-")).isEmpty());

        s.frame->btUploadClick();
        waitIdle(s.frame);
        QCOMPARE(filesIn(RecordFolder(t(), next)), QStringList{"new.pdf"});
    }

    // A deleted record's files are kept aside, and its folder name is free again.
    void deletedRecordFolderMovedAside()
    {
        Screen s = openForm();
        QVERIFY(s.frame);
        s.form->btNewClick();
        s.form->btSubmitClick();
        const int doomed = s.frame->RowId;
        QVERIFY(doomed > 0);
        const QString folder = RecordFolder(t(), doomed);
        writeFile(folder + "keep.jpg", 12);
        s.form->DeleteConfirmed(1);
        QCOMPARE(count("SELECT COUNT(*) FROM " + t() + " WHERE row_id=" + QString::number(doomed)), 0);
        QVERIFY(!QFileInfo::exists(folder));
        const QString asideRoot = Globals().AttachRoot + t() + "/deleted/";
        const QStringList aside = QDir(asideRoot).entryList({QString::number(doomed) + "-*"}, QDir::Dirs);
        QCOMPARE(aside.size(), 1);
        QVERIFY(QFile::exists(asideRoot + aside.first() + "/keep.jpg"));
        QVERIFY(s.frame->RowId != doomed); // the frame follows the record now shown
    }

    // A pending file that vanished before 挂接到档案 is said and not stored; the others are.
    void missingSourceReported()
    {
        Screen s = openForm();
        QVERIFY(s.frame);
        writeFile(src("gone.jpg"), 10);
        writeFile(src("here.jpg"), 10);
        s.frame->addPending({src("gone.jpg"), src("here.jpg")});
        QFile::remove(src("gone.jpg"));
        s.frame->btUploadClick();
        waitIdle(s.frame);
        const QString folder = RecordFolder(t(), s.frame->RowId);
        QVERIFY(!QFileInfo::exists(folder + "gone.jpg"));
        QVERIFY(QFileInfo::exists(folder + "here.jpg"));
        QVERIFY(!texts(part<folioman::kit::TLiBox>(s.frame, "ListBox1")).contains("gone.jpg"));
        QCOMPARE(m_fx.toasts.size(), 1);
        QVERIFY2(m_fx.toasts.first().first.contains("gone.jpg"), qPrintable(m_fx.toasts.first().first));
    }

    // ---- batch mounting -------------------------------------------------------------------

    void batchMountByLinkField()
    {
        Globals().LinkField = QStringLiteral("ArchiveNo");
        Screen s = openForm();
        QVERIFY(s.list);
        s.list->killFrame(s.form);
        QTest::mouseClick(formWidget<folioman::kit::TPNGButton>(s.list, "PNGButton3"), Qt::LeftButton);
        auto *page = s.list->PageHost()->findChild<TfrAttachUpload *>();
        QVERIFY(page);
        QVERIFY(page->isVisibleTo(s.list));
        QCOMPARE(page->LinkField(), QStringLiteral("ArchiveNo"));
        QCOMPARE(part<folioman::kit::TButtonEdit>(page, "edtFieldname")->text(), QStringLiteral("档号"));

        // A-0004 is a pre-archive record: the formal list does not see it, nor mounts to it
        QTemporaryDir batch;
        for (const char *name : {"A-0003.jpg", "A-0003.scan.pdf", "A-0005.jpg", "A-0004.jpg", "A-9999.jpg", "A-0006.xlsx"})
            writeFile(batch.filePath(QLatin1String(name)), 100);
        QDir().mkpath(batch.filePath("A-0007.jpg")); // a folder is no file
        win::dialogs::setNextFileName(batch.path());
        page->btAppClick();
        waitIdle(page);
        QCOMPARE(m_fx.toasts.value(0).first, QStringLiteral("已经挂接到档案!"));
        QCOMPARE(filesIn(RecordFolder(t(), rowIdOf("A-0003"))), (QStringList{"A-0003.jpg", "A-0003.scan.pdf"}));
        QCOMPARE(filesIn(RecordFolder(t(), rowIdOf("A-0005"))), QStringList{"A-0005.jpg"});
        QVERIFY(!QFileInfo::exists(RecordFolder(t(), rowIdOf("A-0004"))));
        QVERIFY(!QFileInfo::exists(RecordFolder(t(), rowIdOf("A-0006"))));
        QVERIFY(!QFileInfo::exists(RecordFolder(t(), rowIdOf("A-0007"))));

        // dropped files: the matched one is copied, the other stays for later
        writeFile(src("A-0009.txt"), 10);
        writeFile(src("B-1.txt"), 10);
        QVERIFY(s.main->WMDROPFILES({src("A-0009.txt"), src("B-1.txt")}));
        QTRY_COMPARE(page->pendingItems().size(), 2);
        page->btUploadClick();
        waitIdle(page);
        QCOMPARE(filesIn(RecordFolder(t(), rowIdOf("A-0009"))), QStringList{"A-0009.txt"});
        QCOMPARE(page->pendingItems().size(), 1);
        QCOMPARE(page->pendingItems().first()->text(), QStringLiteral("B-1.txt"));
    }

    void chooseLinkField()
    {
        Globals().LinkField = QStringLiteral("NoSuchField");
        auto list = std::make_unique<TfrDataEdit>(t(), nullptr);
        list->resize(1000, 700);
        TfrAttachUpload *page = TfrAttachUpload::ShowIn(list.get(), list->PageHost(), t(), list->TreeScope());
        QCOMPARE(page->LinkField(), QString()); // not a visible field of the table: none
        QVERIFY(part<folioman::kit::TButtonEdit>(page, "edtFieldname")->text().isEmpty());
        page->btAppClick();
        QCOMPARE(m_fx.toasts.value(0), qMakePair(QStringLiteral("请选择要关联字段！"), 2500));
        QVERIFY(win::dialogs::shown().isEmpty()); // no folder asked for

        page->edtFieldnameButtonClick();
        QVERIFY(part<QWidget>(page, "Panel0")->isVisibleTo(page));
        // the chooser's fields are buttons beside a faint layer; the drop box lists in columns
        QCOMPARE(part<folioman::kit::TLiBox>(page, "ListBox2")->itemStyle(), folioman::kit::isButton);
        QVERIFY(part<folioman::kit::TTrPanel>(page, "TransPnl1")->isVisibleTo(page));
        QCOMPARE(part<folioman::kit::TTrPanel>(page, "TransPnl1")->alphaByte(), 30);
        QCOMPARE(part<folioman::kit::TLiBox>(page, "ListBox1")->flow(), QListView::TopToBottom);
        QVERIFY(part<folioman::kit::TLiBox>(page, "ListBox1")->isWrapping());
        const int docNo = texts(part<folioman::kit::TLiBox>(page, "ListBox2")).indexOf(QStringLiteral("文号"));
        QVERIFY(docNo >= 0);
        page->ListBox2Change(docNo);
        QCOMPARE(page->LinkField(), QStringLiteral("DocNo"));
        QCOMPARE(Globals().LinkField, QStringLiteral("DocNo"));
        QCOMPARE(part<folioman::kit::TButtonEdit>(page, "edtFieldname")->text(), QStringLiteral("文号"));
        QCOMPARE(win::TIniFile(Globals().SettingsFile).ReadString(QStringLiteral("附件"), QStringLiteral("关联字段"), {}),
                 QStringLiteral("DocNo"));
        QTRY_VERIFY(!part<QWidget>(page, "Panel0")->isVisibleTo(page));
        // the page is shown again, not made twice
        QCOMPARE(TfrAttachUpload::ShowIn(list.get(), list->PageHost(), t(), list->TreeScope()), page);
    }

    // The record map holds only what the list may show: the formal list its formal records, the
    // pre-archive list its own records of the account's roles.
    void recordMapScope_data()
    {
        QTest::addColumn<int>("library");
        QTest::addColumn<int>("roles");
        QTest::addColumn<QStringList>("in");
        QTest::addColumn<QStringList>("out");
        QTest::newRow("formal") << 1 << 1 << QStringList{"A-0001", "A-0003"} << QStringList{"A-0004", "A-0008"};
        QTest::newRow("pre-archive, role 1") << 0 << 1 << QStringList{"A-0004"} << QStringList{"A-0001", "A-0008"};
        QTest::newRow("pre-archive, role 2") << 0 << 2 << QStringList{"A-0004", "A-0008"} << QStringList{"A-0001"};
    }
    void recordMapScope()
    {
        QFETCH(int, library);
        QFETCH(int, roles);
        QFETCH(QStringList, in);
        QFETCH(QStringList, out);
        Globals().LinkField = QStringLiteral("ArchiveNo");
        Globals().CurrentUser.user_able3 = roles;
        std::unique_ptr<TfrRecordList> list;
        if (library == 1)
            list = std::make_unique<TfrDataEdit>(t(), nullptr);
        else
            list = std::make_unique<TfrPrepareEdit>(t(), nullptr);
        TfrAttachUpload *page = TfrAttachUpload::ShowIn(list.get(), list->PageHost(), t(), list->TreeScope());
        const QHash<QString, QString> map = page->RecordMap();
        for (const QString &key : in)
            QCOMPARE(map.value(key), QString::number(rowIdOf(key)));
        for (const QString &key : out)
            QVERIFY2(!map.contains(key), qPrintable(key));
    }

    // Records whose link field is empty are not in the map (the column takes no NULL): a file
    // named ".jpg" (base name "") finds no record.
    void recordMapSkipsEmptyValues()
    {
        int code = 0;
        cDM->ExecCommand("UPDATE " + t() + " SET DocNo=''", code);
        QCOMPARE(code, 0);
        cDM->ExecCommand("UPDATE " + t() + " SET DocNo='D-1' WHERE ArchiveNo='A-0011'", code);
        QCOMPARE(code, 0);
        Globals().LinkField = QStringLiteral("DocNo");
        auto list = std::make_unique<TfrDataEdit>(t(), nullptr);
        TfrAttachUpload *page = TfrAttachUpload::ShowIn(list.get(), list->PageHost(), t(), list->TreeScope());
        QCOMPARE(page->LinkField(), QStringLiteral("DocNo"));
        const QHash<QString, QString> map = page->RecordMap();
        QCOMPARE(map.keys(), QStringList{"D-1"});
        QCOMPARE(map.value("D-1"), QString::number(rowIdOf("A-0011")));
    }

    // 停止 ends a batch between two files: what was copied stays, the rest is not started.
    void batchCancelBetweenFiles()
    {
        Globals().LinkField = QStringLiteral("ArchiveNo");
        auto list = std::make_unique<TfrDataEdit>(t(), nullptr);
        TfrAttachUpload *page = TfrAttachUpload::ShowIn(list.get(), list->PageHost(), t(), list->TreeScope());
        list->resize(1000, 700);
        list->show(); // laid out as the user sees it
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        QTemporaryDir batch;
        const QStringList keys{"A-0006", "A-0007", "A-0009", "A-0010", "A-0011"};
        for (const QString &k : keys)
            writeFile(batch.filePath(k + ".tif"), 6 << 20);
        win::dialogs::setNextFileName(batch.path());
        page->btAppClick();
        QVERIFY(page->Busy());
        QVERIFY(part<folioman::kit::TPNGButton>(page, "btCancel")->isVisibleTo(page));
        // 停止 beside 挂接到档案, the bar across the page below them
        const auto at = [page](QWidget *w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
        const QRect upload = at(part<folioman::kit::TPNGButton>(page, "btUpload"));
        QCOMPARE(at(part<folioman::kit::TPNGButton>(page, "btCancel")), upload.translated(120, 0));
        auto *bar = part<QProgressBar>(page, "ProgressBar1");
        QVERIFY(bar->isVisibleTo(page));
        QCOMPARE(at(bar), QRect(20, upload.y() + 39, page->width() - 40, 8));
        QTest::mouseClick(part<folioman::kit::TPNGButton>(page, "btCancel"), Qt::LeftButton);
        waitIdle(page);
        int copied = 0;
        for (const QString &k : keys) {
            const QFileInfo f(RecordFolder(t(), rowIdOf(k)) + k + ".tif");
            if (f.exists()) {
                QCOMPARE(f.size(), 6 << 20); // the file being copied is finished, never cut
                ++copied;
            }
        }
        QVERIFY2(copied <= 1, qPrintable(QString::number(copied)));
        QCOMPARE(m_fx.toasts.value(0).first, QStringLiteral("挂接已停止"));
        QVERIFY(!part<folioman::kit::TPNGButton>(page, "btCancel")->isVisibleTo(page));
    }

    // ---- download -------------------------------------------------------------------------

    void download()
    {
        const int row = rowIdOf("A-0008");
        const QString folder = RecordFolder(t(), row);
        writeFile(folder + "one.pdf", 300);
        writeFile(folder + "two.jpg", 300);
        QTemporaryDir down;
        TfrShowAttach show;
        show.resize(258, 400);
        show.RowId = row;
        show.TableName = t();

        // a download folder that cannot be made: nothing said to be saved, nothing opened
        writeFile(down.filePath("blocker"), 1);
        show.DownloadFolder = down.filePath("blocker") + "/";
        show.LoadAttachList();
        QCOMPARE(texts(part<folioman::kit::TLiBox>(&show, "ListBox1")), (QStringList{"one.pdf", "two.jpg"}));
        part<folioman::kit::TLiBox>(&show, "ListBox1")->setCurrentRow(0);
        show.btDownFileClick();
        waitIdle(&show);
        QVERIFY2(!part<QLabel>(&show, "Label0")->text().contains("已保存"), qPrintable(part<QLabel>(&show, "Label0")->text()));
        QVERIFY(part<QLabel>(&show, "Label0")->text().contains("下载失败"));
        QVERIFY(m_shell.commands.isEmpty());
        QCOMPARE(m_fx.toasts.size(), 1);

        // a file gone from the record folder since the listing: not saved either
        show.DownloadFolder = down.path() + "/";
        QFile::remove(folder + "two.jpg");
        part<folioman::kit::TLiBox>(&show, "ListBox1")->setCurrentRow(1);
        show.btDownFileClick();
        waitIdle(&show);
        QVERIFY(!part<QLabel>(&show, "Label0")->text().contains("已保存"));
        QVERIFY(!QFileInfo::exists(down.filePath("two.jpg")));
        QVERIFY(m_shell.commands.isEmpty());

        // 全部下载: what exists is copied and opened
        writeFile(folder + "two.jpg", 300);
        show.btUploadClick();
        waitIdle(&show);
        QCOMPARE(filesIn(down.path()), (QStringList{"blocker", "one.pdf", "two.jpg"}));
        QCOMPARE(m_shell.commands.size(), 2);
        QCOMPARE(m_shell.commands.at(0).file, down.filePath("one.pdf"));
        QVERIFY(part<QLabel>(&show, "Label0")->text().contains("收到数据已保存!!"));
    }

    void screenshots()
    {
        const QString shots = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (shots.isEmpty())
            QSKIP("FOLIOMAN_SHOTS names no folder");
        Screen s = openForm();
        QVERIFY(s.frame);
        const QString folder = RecordFolder(t(), s.frame->RowId);
        for (const char *name : {"扫描件-001.jpg", "合同 正本.pdf", "说明.txt", "O'Neil, letter.doc"})
            writeFile(folder + QString::fromUtf8(name), 100);
        s.frame->LoadAttachList();
        writeFile(src("待挂接.png"), 10);
        s.frame->addPending({src("待挂接.png")});
        part<folioman::kit::TLiBox>(s.frame, "ListBox1")->setCurrentRow(1);
        s.frame->ListBox1Change(1);
        QTest::qWait(200);
        s.main->grab().save(QDir(shots).filePath("attachment-frame.png"));

        s.list->killFrame(s.form);
        Globals().LinkField = QStringLiteral("ArchiveNo");
        s.list->PNGButton3Click();
        auto *page = s.list->PageHost()->findChild<TfrAttachUpload *>();
        QVERIFY(page);
        page->addPending({src("A-0001.jpg"), src("A-0002.pdf"), src("B-1.txt")});
        QTest::qWait(200);
        s.main->grab().save(QDir(shots).filePath("attach-upload.png"));
        page->edtFieldnameButtonClick();
        QTest::qWait(200);
        s.main->grab().save(QDir(shots).filePath("attach-upload-chooser.png"));
    }
};

QTEST_MAIN(TestAttachments)
#include "tst_attachments.moc"
