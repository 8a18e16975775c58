#include "Error.h"
#include "Registry.h"
#include "Shell.h"
#include "ShellRecorder.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
