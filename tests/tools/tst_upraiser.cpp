// The elevation launcher: what it hands to the shell seam, how it reports a refusal, and the
// real program without arguments.
#include "Dialogs.h"
#include "Paths.h"
#include "ShellRecorder.h"
#include "TestSupport.h"
#include "Upraiser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

using namespace folioman;

namespace {

QString makeProgram(const QString &relative)
{
    const QString path = test::writeStateFile(relative, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class TestUpraiser : public QObject
{
    Q_OBJECT
    test::ShellRecorder recorder;

private slots:
    void init()
    {
        recorder.commands.clear();
        recorder.answer = true;
        win::setShellRunner(&recorder);
        win::dialogs::clear();
    }
    void cleanup() { win::setShellRunner(nullptr); }

    // The program is one argument of pkexec, whatever it holds; the further arguments are not
    // passed on and no shell is in between.
    void startsTheFirstArgumentRaised_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("plain") << "bin/tool";
        QTest::newRow("blanks") << "Program Files/my tool";
        QTest::newRow("shell characters") << "bin/a;touch x $(id) `id` 'q\" &b";
    }
    void startsTheFirstArgumentRaised()
    {
        QFETCH(QString, relative);
        const QString program = makeProgram(relative);
        QCOMPARE(tools::runUpraiser({program, QStringLiteral("--extra"), QStringLiteral("; rm -rf /")}), 0);
        QCOMPARE(recorder.commands.size(), 1);
        const win::ShellCommand &c = recorder.commands.first();
        QCOMPARE(c.verb, QStringLiteral("runas"));
        QCOMPARE(c.program, QStringLiteral("pkexec"));
        QCOMPARE(c.arguments, QStringList{program});
        QVERIFY(c.parameters.isEmpty());
        QVERIFY(!c.hidden);
        QVERIFY(win::dialogs::shown().isEmpty());
    }

    void withoutArgumentsNothingStarts_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("empty first") << QStringList{QString(), QStringLiteral("/bin/true")};
    }
    void withoutArgumentsNothingStarts()
    {
        QFETCH(QStringList, arguments);
        QCOMPARE(tools::runUpraiser(arguments), 0);
        QVERIFY(recorder.commands.isEmpty());
        QVERIFY(win::dialogs::shown().isEmpty());
    }

    // A start that is refused or a program that is not there is shown, and the code is 1.
    void refusalIsReported_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("textStart");
        QTest::newRow("refused") << true << "无法以管理员身份运行: ";
        QTest::newRow("not on the path") << false << "找不到要以管理员身份运行的程序: ";
    }
    void refusalIsReported()
    {
        QFETCH(bool, exists);
        QFETCH(QString, textStart);
        const QString program = exists ? makeProgram(QStringLiteral("bin/refused"))
                                       : QStringLiteral("no-such-folioman-program");
        recorder.answer = false;
        win::dialogs::setNextAnswer(QMessageBox::Ok);
        QCOMPARE(tools::runUpraiser({program}), 1);
        const auto shown = win::dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, QMessageBox::Critical);
        QCOMPARE(shown.first().text, textStart + program);
    }

    // The real program without arguments ends at once with code 0 and shows nothing.
    void realProgramWithoutArguments()
    {
        QProcess p;
        p.start(win::programPath(QStringLiteral("upraiser")), {});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestUpraiser)
#include "tst_upraiser.moc"
