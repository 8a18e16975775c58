#include "Error.h"
#include "Registry.h"
#include "Shell.h"
#include "ShellRecorder.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

using namespace folioman::win;

namespace {

void associate(const QString &ext, const QString &progId, const QString &command)
{
    TRegistry reg;
    reg.setRootKey(RootKey::ClassesRoot);
    QVERIFY(reg.OpenKey(QStringLiteral("\\.") + ext, true));
    reg.WriteString({}, progId);
    QVERIFY(reg.OpenKey(u'\\' + progId + QStringLiteral("\\shell\\open\\command"), true));
    reg.WriteString({}, command);
}

} // namespace

template <typename F> bool throwsError(F f)
{
    try {
        f();
    } catch (const folioman::Error &) {
        return true;
    }
    return false;
}

class TestShell : public QObject
{
    Q_OBJECT
    folioman::test::ShellRecorder recorder;

private slots:
    void init()
    {
        recorder.commands.clear();
        setShellRunner(&recorder);
    }
    void cleanup() { setShellRunner(nullptr); }

    void openUsesTheAssociation_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        const QString doc = QStringLiteral("/data/年报 2016; rm -rf ~.pdf");
        QTest::newRow("quoted %1") << "\"/opt/folioman/parser\" \"%1\"" << "/opt/folioman/parser"
                                   << QStringList{doc};
        QTest::newRow("bare %1 with option") << "/opt/viewer --page 1 %1" << "/opt/viewer"
                                             << QStringList{"--page", "1", doc};
        QTest::newRow("%1 inside an argument") << "/opt/viewer --file=%1" << "/opt/viewer"
                                               << QStringList{"--file=" + doc};
        QTest::newRow("no %1: appended") << "\"/opt/my viewer/v\"" << "/opt/my viewer/v"
                                         << QStringList{doc};
    }
    void openUsesTheAssociation()
    {
        QFETCH(QString, command);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        associate(QStringLiteral("pdf"), QStringLiteral("folioman.pdf"), command);
        QVERIFY(ShellExecute(QStringLiteral("open"), QStringLiteral("/data/年报 2016; rm -rf ~.pdf")));
        QCOMPARE(recorder.commands.size(), 1);
        QCOMPARE(recorder.commands[0].program, program);
        QCOMPARE(recorder.commands[0].arguments, arguments);
        QCOMPARE(recorder.commands[0].verb, QStringLiteral("open"));
    }

    void openWithoutAssociationUsesXdgOpen()
    {
        QVERIFY(ShellExecute(QStringLiteral("open"), QStringLiteral("/data/a.unknownext")));
        QVERIFY(ShellExecute(QString(), QStringLiteral("https://example.org/ravo.xml")));
        QCOMPARE(recorder.commands.size(), 2);
        QCOMPARE(recorder.commands[0].program, QStringLiteral("xdg-open"));
        QCOMPARE(recorder.commands[0].arguments, QStringList{"/data/a.unknownext"});
        QCOMPARE(recorder.commands[1].arguments, QStringList{"https://example.org/ravo.xml"});
    }

    // A document named like an option reaches the opener as an absolute path.
    void relativeDocumentBecomesAbsolute()
    {
        QVERIFY(ShellExecute(QStringLiteral("open"), QStringLiteral("--help")));
        QCOMPARE(recorder.commands[0].arguments, QStringList{QDir::current().absoluteFilePath("--help")});
    }

    void openStartsAProgramWithItsParameters()
    {
        const QString exe = QCoreApplication::applicationFilePath();
        QVERIFY(ShellExecute(QStringLiteral("open"), exe, QStringLiteral("-a \"b c\""), QStringLiteral("/tmp")));
        QCOMPARE(recorder.commands[0].program, exe);
        QCOMPARE(recorder.commands[0].arguments, (QStringList{"-a", "b c"}));
        QCOMPARE(recorder.commands[0].directory, QStringLiteral("/tmp"));
    }

    void runasUsesPkexec()
    {
        QVERIFY(ShellExecute(QStringLiteral("runas"), QStringLiteral("/opt/folioman/parser"),
                             QStringLiteral("/regserver \"x y\"")));
        QCOMPARE(recorder.commands[0].program, QStringLiteral("pkexec"));
        QCOMPARE(recorder.commands[0].arguments, (QStringList{"/opt/folioman/parser", "/regserver", "x y"}));
    }

    void runasLooksUpABareName()
    {
        QVERIFY(ShellExecute(QStringLiteral("runas"), QStringLiteral("sh")));
        QCOMPARE(recorder.commands[0].arguments.value(0), QStandardPaths::findExecutable("sh"));
        QVERIFY(recorder.commands[0].arguments.value(0).startsWith(u'/'));
        QVERIFY(!ShellExecute(QStringLiteral("runas"), QStringLiteral("no-such-program-here")));
        QCOMPARE(recorder.commands.size(), 1);
    }

    void unknownVerbOrEmptyFileRunsNothing()
    {
        QVERIFY(!ShellExecute(QStringLiteral("print"), QStringLiteral("/data/a.pdf")));
        QVERIFY(!ShellExecute(QStringLiteral("open"), QString()));
        QVERIFY(recorder.commands.isEmpty());
    }

    // The detached runner really starts the program: it writes a marker file.
    void detachedRunnerStartsTheProgram()
    {
        setShellRunner(nullptr);
        const QString marker = folioman::test::stateDir() + QStringLiteral("/started");
        const QString script = folioman::test::writeStateFile(
            QStringLiteral("touch.sh"), "#!/bin/sh\ntouch \"$1\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(ShellExecute(QStringLiteral("open"), script, u'"' + marker + u'"'));
        QTRY_VERIFY(QFile::exists(marker));
    }

    // ---- OpenDocument: a document opens in its viewer; a program is never started ----------

    void openDocumentUsesTheViewer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executableMode");
        QTest::addColumn<QString>("program");
        QTest::newRow("associated") << "scan.docview" << QByteArray("PK\3\4 a document") << false << "/opt/viewer";
        QTest::newRow("no association") << "note.unknownext" << QByteArray("text") << false << "xdg-open";
        // Files copied from a Windows share carry the mode bit; they are still documents.
        QTest::newRow("document with the mode bit") << "report.unknownext" << QByteArray("%PDF-1.4") << true
                                                    << "xdg-open";
    }
    void openDocumentUsesTheViewer()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, executableMode);
        QFETCH(QString, program);
        associate("docview", "Folioman.DocView", "/opt/viewer --read-only \"%1\"");
        const QString path = folioman::test::writeStateFile("docs/" + name, content);
        if (executableMode)
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        OpenDocument(path);
        QCOMPARE(recorder.commands.size(), 1);
        QCOMPARE(recorder.commands[0].program, program);
        QCOMPARE(recorder.commands[0].arguments.last(), QFileInfo(path).absoluteFilePath());
    }

    void openDocumentNeverStartsAProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("association"); // for the file's extension, "" for none
        QTest::newRow("script, no association") << "run.sh" << "";
        QTest::newRow("script named as a document") << "minutes.docview" << "/opt/viewer %1";
        QTest::newRow("real program named as a picture") << "photo.jpgx" << "";
        QTest::newRow("association starts the file itself") << "plain.selfrun" << "\"%1\"";
    }
    void openDocumentNeverStartsAProgram()
    {
        QFETCH(QString, name);
        QFETCH(QString, association);
        const QString marker = folioman::test::stateDir() + "/ran-" + QString::number(qHash(QString(QTest::currentDataTag())));
        const QString path = folioman::test::stateDir() + "/progs/" + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        if (name.startsWith("photo")) {
            QVERIFY(QFile::copy(QStandardPaths::findExecutable("true"), path)); // an ELF executable
        } else if (name.startsWith("plain")) {
            folioman::test::writeStateFile("progs/" + name, "not a program, but started as one");
        } else {
            folioman::test::writeStateFile("progs/" + name, ("#!/bin/sh\ntouch '" + marker + "'\n").toUtf8());
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!association.isEmpty())
            associate(QFileInfo(name).suffix(), "Folioman.Probe" + QFileInfo(name).suffix(), association);
        QVERIFY(throwsError([&] { OpenDocument(path); }));
        QVERIFY(recorder.commands.isEmpty());
        // With the real runner as well: nothing starts.
        setShellRunner(nullptr);
        QVERIFY(throwsError([&] { OpenDocument(path); }));
        QTest::qWait(300);
        QVERIFY(!QFile::exists(marker));
        // Refused for what the file is, not for its name: the script and the ELF copy are
        // recognised as programs, the plain text only through its association.
        QCOMPARE(isProgramFile(path), !name.startsWith("plain"));
    }

    void openDocumentRefusesWhatIsNoFile()
    {
        QVERIFY(throwsError([] { OpenDocument(QString()); }));
        QVERIFY(throwsError([] { OpenDocument(folioman::test::stateDir() + "/missing.pdf"); }));
        QVERIFY(throwsError([] { OpenDocument(folioman::test::stateDir()); }));
        QVERIFY(throwsError([] { OpenDocument("https://example.org/x.pdf"); }));
        QVERIFY(recorder.commands.isEmpty());
    }

    // A hidden start splits its command line into arguments without a shell and reports a
    // program that cannot start with the restart error.
    void runHiddenSplitsWithoutAShell()
    {
        const QString script = folioman::test::writeStateFile(QStringLiteral("up date.sh"), "#!/bin/sh\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        RunHidden(u'"' + script + QStringLiteral("\" \"a; rm -rf ~\" $HOME"), false);
        QCOMPARE(recorder.commands.size(), 1);
        const ShellCommand &c = recorder.commands[0];
        QVERIFY(c.hidden);
        QCOMPARE(c.program, script);
        QCOMPARE(c.arguments, (QStringList{"a; rm -rf ~", "$HOME"}));
        QVERIFY(throwsError([] { RunHidden(QString(), false); }));
    }

    void runHiddenReallyStartsAtIdlePriority()
    {
        setShellRunner(nullptr);
        const QString marker = folioman::test::stateDir() + QStringLiteral("/nice");
        const QString script = folioman::test::writeStateFile(
            QStringLiteral("nice.sh"), "#!/bin/sh\nnice > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        RunHidden(u'"' + script + QStringLiteral("\" \"") + marker + u'"', false);
        QTRY_VERIFY(QFile::exists(marker));
        QFile f(marker);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().trimmed(), QByteArray("19"));
        QVERIFY(throwsError([] { RunHidden(QStringLiteral("/no/such/program"), false); }));
    }

    void runElevatedGoesThroughRunas()
    {
        RunElevated(QStringLiteral("sh"), QStringLiteral("-c \"echo hi\""));
        QCOMPARE(recorder.commands.size(), 1);
        QCOMPARE(recorder.commands[0].program, QStringLiteral("pkexec"));
        QCOMPARE(recorder.commands[0].arguments,
                 (QStringList{QStandardPaths::findExecutable("sh"), "-c", "echo hi"}));
        QVERIFY(throwsError([] { RunElevated(QStringLiteral("no-such-program-here")); }));
    }
};

FOLIOMAN_TEST_MAIN(TestShell)
#include "tst_shell.moc"
