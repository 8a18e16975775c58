// The viewer as a program: -INSTALL writes the associations the shell's "open" follows, a second
// viewer hands its file to the running one and ends, a hand-over nobody answers keeps the new
// viewer, and the client's way of opening an attachment reaches the running viewer.
#include "IceTabSet.h"
#include "IniFile.h"
#include "Registry.h"
#include "Shell.h"
#include "SingleInstance.h"
#include "TestSupport.h"
#include "ViewerFixtures.h"
#include "ViewerSettings.h"
#include "ViewerStart.h"
#include "uAssignProg.h"
#include "uMain.h"
#include "uPDFwin.h"
#include "uPICWin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

using namespace folioman::viewer;
using namespace folioman::kit;
namespace fx = folioman::viewer::fixtures;

class TestViewerProcess : public QObject
{
    Q_OBJECT

    static QString path(const QString &name) { return QDir(folioman::test::stateDir()).filePath(name); }
    static QString parser() { return QCoreApplication::applicationDirPath() + QStringLiteral("/parser"); }

    // Runs parser with arguments while this process keeps serving its own events.
    static bool runParser(QProcess &process, const QStringList &arguments, int timeoutMs)
    {
        process.setProgram(parser());
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForStarted(5000))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (process.state() != QProcess::NotRunning && timer.elapsed() < timeoutMs)
            QTest::qWait(20);
        return process.state() == QProcess::NotRunning;
    }

    static void stop(QProcess &process)
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

private slots:
    void initTestCase()
    {
        // The desktop files go below this run's home, never into the real user's folders; a
        // start through sudo or pkexec would end without a window.
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("xdg-data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("xdg-config")));
        qunsetenv("SUDO_UID");
        qunsetenv("PKEXEC_UID");
        QVERIFY(QFile::exists(parser()));
        fx::writePdf(path("folder a/b.pdf"), 3);
        fx::writePicture(path("attachments/第1页.jpg"), QSize(800, 600));
        fx::writePicture(path("attachments/late.png"), QSize(400, 300));
    }

    void installWritesTheAssociations()
    {
        QProcess process;
        QVERIFY(runParser(process, {QStringLiteral("-INSTALL")}, 20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        const QString expected = QStringLiteral("\"%1\" \"%2\"").arg(parser(), QStringLiteral("%1"));
        folioman::win::TRegistry reg;
        reg.setRootKey(folioman::win::RootKey::ClassesRoot);
        for (const Association &a : viewerAssociations()) {
            // Exactly what the shell's open follows, for either letter case of the document.
            QCOMPARE(folioman::win::associatedOpenCommand(QStringLiteral("/x/y.") + a.extension.toLower()), expected);
            QCOMPARE(folioman::win::associatedOpenCommand(QStringLiteral("/x/y.") + a.extension.toUpper()), expected);
            QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\.") + a.extension));
            QCOMPARE(reg.ReadString({}), a.extension + QStringLiteral("_Auto_File"));
            QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\") + a.extension + QStringLiteral("_Auto_File")));
            QCOMPARE(reg.ReadString({}), a.description);
            QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\") + a.extension + QStringLiteral("_Auto_File\\DefaultIcon")));
            QCOMPARE(reg.ReadString({}), parser() + QStringLiteral(",0"));
        }
        QCOMPARE(viewerAssociations().size(), 4);

        const QString entry = QString::fromUtf8(folioman::test::readFile(path("xdg-data/applications/folioman-parser.desktop")));
        QVERIFY2(entry.contains(QStringLiteral("Exec=\"%1\" %f\n").arg(parser())), qPrintable(entry));
        QVERIFY(entry.contains(QStringLiteral("MimeType=image/jpeg;image/tiff;image/png;application/pdf;\n")));
        const folioman::win::TIniFile mime(path("xdg-config/mimeapps.list"));
        for (const char *type : {"image/jpeg", "image/tiff", "image/png", "application/pdf"})
            QCOMPARE(mime.ReadString(QStringLiteral("Default Applications"), QLatin1String(type), QString()),
                     QStringLiteral("folioman-parser.desktop"));
    }

    void aSecondViewerHandsItsFileOverAndEnds()
    {
        const auto session = StartViewer({QStringLiteral("parser")});
        QVERIFY(session->main);
        QVERIFY(session->instance->isFirst());
        QCOMPARE(session->main->IceTabSet1->Tabs().Count(), 0);

        QProcess second;
        second.setWorkingDirectory(path("folder a"));
        // A relative path: the running viewer gets it made absolute.
        QVERIFY(runParser(second, {QStringLiteral("b.pdf")}, 20000));
        QCOMPARE(second.exitCode(), 0);

        TIceTabSet *strip = session->main->IceTabSet1;
        QCOMPARE(strip->Tabs().Count(), 1);
        TIceTab *tab = strip->GetActiveTab();
        QCOMPARE(tab->Caption(), QStringLiteral("b"));
        QCOMPARE(tab->Tag(), -1);
        auto *pdf = qobject_cast<TfrPDFwin *>(tab->Control());
        QVERIFY(pdf);
        QCOMPARE(pdf->fileName(), path("folder a/b.pdf"));
        QCOMPARE(pdf->pageCount(), 3);
    }

    void anUnansweredHandOverKeepsTheNewViewer()
    {
        // An instance holds the name but never answers (this thread does not serve it while
        // the second viewer waits).
        folioman::win::SingleInstance silent(InstanceName);
        QVERIFY(silent.tryBecomeFirst());
        QProcess second;
        second.setProgram(parser());
        second.setArguments({path("attachments/late.png")});
        second.start();
        QVERIFY(second.waitForStarted(5000));
        // Past the hand-over's time-out the new viewer shows the document itself and stays.
        QVERIFY(!second.waitForFinished(6000));
        QCOMPARE(second.state(), QProcess::Running);
        stop(second);
    }

    void theClientsOpenReachesTheRunningViewer()
    {
        // The running viewer first: a start with raised rights registers its own program, and
        // the one that counts here is the installed parser.
        const auto session = StartViewer({QStringLiteral("parser")});
        QVERIFY(session->main);
        QVERIFY(session->instance->isFirst());
        QProcess install;
        QVERIFY(runParser(install, {QStringLiteral("-INSTALL")}, 20000));
        QCOMPARE(install.exitCode(), 0);

        // As the client opens an attachment: the shell's open verb on the file.
        const QString attachment = path("attachments/第1页.jpg");
        folioman::win::ShellCommand resolved;
        QVERIFY(folioman::win::resolveShellCommand(QStringLiteral("open"), attachment, {}, {}, resolved));
        QCOMPARE(resolved.program, parser());
        QCOMPARE(resolved.arguments, QStringList{attachment});
        QVERIFY(folioman::win::ShellExecute(QStringLiteral("open"), attachment));

        TIceTabSet *strip = session->main->IceTabSet1;
        QTRY_COMPARE_WITH_TIMEOUT(strip->Tabs().Count(), 1, 20000);
        TIceTab *tab = strip->GetActiveTab();
        QCOMPARE(tab->Caption(), QStringLiteral("第1页"));
        auto *picture = qobject_cast<TfrPICWin *>(tab->Control());
        QVERIFY(picture);
        QCOMPARE(picture->fileName(), attachment);
        QCOMPARE(picture->pictureSize(), QSize(800, 600));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestViewerProcess)
#include "tst_viewer_process.moc"
