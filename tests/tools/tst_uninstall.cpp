// Install and uninstall: the real install step writes a test installation folder, its list and
// the uninstall key; the uninstaller's window removes what the list names inside that folder
// and nothing else, and the real removal script takes the emptied folders.
#include "Dialogs.h"
#include "Installer.h"
#include "PNGButton.h"
#include "Paths.h"
#include "Registry.h"
#include "ShellRecorder.h"
#include "TestSupport.h"
#include "Uninstaller.h"
#include "dblistBoxEx.h"
#include "fmUnIst.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTest>

using namespace folioman;
using tools::UninstallOutcome;

namespace {

QString keyPath()
{
    return QString::fromLatin1(tools::UninstallParentKey) + QString::fromLatin1(tools::UninstallKeyName);
}

bool keyExists()
{
    win::TRegistry reg;
    reg.setRootKey(win::RootKey::LocalMachine);
    return reg.KeyExists(keyPath());
}

void writeKey(const QString &location)
{
    win::TRegistry reg;
    reg.setRootKey(win::RootKey::LocalMachine);
    QVERIFY(reg.OpenKey(keyPath(), true));
    reg.WriteString(QString::fromLatin1(tools::InstallLocationValue), location);
}

void removeKey()
{
    win::TRegistry reg;
    reg.setRootKey(win::RootKey::LocalMachine);
    reg.DeleteKey(keyPath());
}

QString writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

} // namespace

class TestUninstall : public QObject
{
    Q_OBJECT
    test::ShellRecorder recorder;

    // Presses 立即卸载 in a fresh window; answers what it did.
    UninstallOutcome pressUninstall(bool *closed = nullptr)
    {
        tools::TfmUnIst form;
        form.show();
        win::dialogs::setNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(form.PNGButton1, Qt::LeftButton, {}, form.PNGButton1->rect().center());
        if (closed)
            *closed = !form.isVisible();
        return form.lastOutcome();
    }

private slots:
    void init()
    {
        win::dialogs::clear();
        recorder.commands.clear();
        removeKey();
    }
    void cleanup() { win::setShellRunner(nullptr); }

    void readsTheList()
    {
        const auto entries = tools::parseSetupLog("/opt/a/\r\n/opt/a/b.so\n\n  \n/opt/a/sub/\n/opt/a/c d");
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.at(0).path, QStringLiteral("/opt/a/"));
        QVERIFY(entries.at(0).folder);
        QCOMPARE(entries.at(1).path, QStringLiteral("/opt/a/b.so"));
        QVERIFY(!entries.at(1).folder);
        QVERIFY(entries.at(2).folder);
        QCOMPARE(entries.at(3).path, QStringLiteral("/opt/a/c d"));
    }

    void onlyWhatLiesInsideWithoutLinks_data()
    {
        QTest::addColumn<QString>("path"); // below the test folder; "/..." absolute as it is
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("inside");
        QTest::newRow("file inside") << "inst/a.so" << false << true;
        QTest::newRow("deeper folder") << "inst/sub/" << true << true;
        QTest::newRow("root as folder") << "inst/" << true << true;
        QTest::newRow("root as file") << "inst" << false << false;
        QTest::newRow("beside root") << "inst-other/a.so" << false << false;
        QTest::newRow("climbs out") << "inst/sub/../../outside/keep.txt" << false << false;
        QTest::newRow("through a linked folder") << "inst/out/keep.txt" << false << false;
        QTest::newRow("the linked folder") << "inst/out/" << true << false;
        QTest::newRow("a linked file") << "inst/keep-link" << false << false;
        QTest::newRow("relative") << "@inst/a.so" << false << false;
        QTest::newRow("elsewhere") << "/etc/passwd" << false << false;
    }
    void onlyWhatLiesInsideWithoutLinks()
    {
        QFETCH(QString, path);
        QFETCH(bool, folder);
        QFETCH(bool, inside);
        const QString base = test::stateDir() + QStringLiteral("/paths");
        writeFile(base + QStringLiteral("/outside/keep.txt"));
        writeFile(base + QStringLiteral("/inst/sub/a.so"));
        QFile::link(base + QStringLiteral("/outside"), base + QStringLiteral("/inst/out"));
        QFile::link(base + QStringLiteral("/outside/keep.txt"), base + QStringLiteral("/inst/keep-link"));
        QString full = path.startsWith(u'/') ? path : base + u'/' + path;
        if (path.startsWith(u'@'))
            full = path.mid(1);
        QCOMPARE(tools::insideInstallation(base + QStringLiteral("/inst/"), full, folder), inside);
    }

    // The folders go deepest first, each only when empty; quotes and shell characters in a
    // name stay part of the name.
    void scriptRemovesTheEmptiedFolders()
    {
        const QString base = test::stateDir() + QStringLiteral("/script");
        const QString odd = base + QStringLiteral("/it's $(touch pwned) `id`");
        const QString nested = odd + QStringLiteral("/a b");
        const QString kept = base + QStringLiteral("/kept");
        QVERIFY(QDir().mkpath(nested));
        writeFile(kept + QStringLiteral("/foreign.txt"));
        const QString text = tools::removalScript({base + u'/', kept + u'/', odd + u'/', nested + u'/'});
        QVERIFY(text.startsWith(QStringLiteral("#!/bin/sh\nset -x\nrm -f -- \"$0\"\n")));
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts).mid(3);
        QCOMPARE(lines, (QStringList{QStringLiteral("rmdir -- ") + tools::shellQuoted(nested),
                                     QStringLiteral("rmdir -- ") + tools::shellQuoted(kept),
                                     QStringLiteral("rmdir -- ") + tools::shellQuoted(odd),
                                     QStringLiteral("rmdir -- ") + tools::shellQuoted(base)}));
        const QString script = writeFile(test::stateDir() + QStringLiteral("/run.sh"), text.toUtf8());
        QProcess sh;
        sh.setWorkingDirectory(test::stateDir());
        sh.start(QStringLiteral("/bin/sh"), {script});
        QVERIFY(sh.waitForFinished(10000));
        QVERIFY(!QFileInfo::exists(nested));
        QVERIFY(!QFileInfo::exists(odd));
        QVERIFY(QFileInfo::exists(kept + QStringLiteral("/foreign.txt")));
        QVERIFY(QFileInfo::exists(base)); // not empty: kept is still there
        QVERIFY(!QFileInfo::exists(test::stateDir() + QStringLiteral("/pwned")));
        QVERIFY(!QFileInfo::exists(script)); // it removed itself
    }

    void refusesWithoutKeyOrReadableFolder_data()
    {
        QTest::addColumn<QString>("location"); // "-": no key at all; "@": the current folder
        QTest::newRow("no key") << "-";
        QTest::newRow("empty location") << "";
        QTest::newRow("relative location") << "@";
        QTest::newRow("missing folder") << "/nonexistent-folioman/";
    }
    void refusesWithoutKeyOrReadableFolder()
    {
        QFETCH(QString, location);
        // A list and a script in the current folder must never be used.
        const QString cwd = test::stateDir() + QStringLiteral("/cwd");
        const QString bait = writeFile(cwd + QStringLiteral("/bait.txt"));
        writeFile(cwd + QStringLiteral("/setup.log"), bait.toUtf8() + '\n');
        writeFile(cwd + QStringLiteral("/setup.sh"), "#!/bin/sh\ntouch ran\n");
        const QString previous = QDir::currentPath();
        QDir::setCurrent(cwd);
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        if (location != QLatin1String("-"))
            writeKey(location == QLatin1String("@") ? QStringLiteral("./") : location);
        win::setShellRunner(&recorder);

        bool closed = false;
        const UninstallOutcome outcome = pressUninstall(&closed);
        QCOMPARE(outcome.result, UninstallOutcome::Refused);
        QVERIFY(!closed);
        const auto shown = win::dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("操作失败"));
        QVERIFY(recorder.commands.isEmpty());
        QVERIFY(QFile::exists(bait));
        QCOMPARE(keyExists(), location != QLatin1String("-"));
    }

    // Without its list nothing is known to be removed: the key stays for another try.
    void missingListKeepsTheKey()
    {
        const QString inst = test::stateDir() + QStringLiteral("/nolist/");
        writeFile(inst + QStringLiteral("folioman"));
        writeKey(inst);
        win::setShellRunner(&recorder);
        QCOMPARE(pressUninstall().result, UninstallOutcome::Refused);
        QVERIFY(keyExists());
        QVERIFY(QFile::exists(inst + QStringLiteral("folioman")));
        QVERIFY(!QFile::exists(inst + QStringLiteral("setup.sh")));
        QVERIFY(recorder.commands.isEmpty());
    }

    // A listed file that stays (in use, or its folder may not be changed) keeps the key, and
    // no script is written or started.
    void fileThatStaysKeepsTheKey()
    {
        const QString inst = test::stateDir() + QStringLiteral("/stuck/");
        const QString locked = writeFile(inst + QStringLiteral("locked.so"));
        const QString free = writeFile(inst + QStringLiteral("free.so"));
        writeFile(inst + QStringLiteral("setup.log"), (inst + "\n" + free + "\n" + locked + "\n").toUtf8());
        writeKey(inst);
        win::setShellRunner(&recorder);
        tools::Uninstaller uninstaller;
        uninstaller.removeFile = [&](const QString &path) { return path != locked && QFile::remove(path); };
        const UninstallOutcome outcome = uninstaller.run();
        QCOMPARE(outcome.result, UninstallOutcome::FilesLeft);
        QCOMPARE(outcome.message, QStringLiteral("操作失败"));
        QCOMPARE(outcome.remaining, QStringList{locked});
        QCOMPARE(outcome.removed, QStringList{free});
        QVERIFY(!QFile::exists(free));
        QVERIFY(QFile::exists(locked));
        QVERIFY(keyExists());
        QVERIFY(!QFile::exists(inst + QStringLiteral("setup.sh")));
        QVERIFY(recorder.commands.isEmpty());
    }

    // A script that cannot be started is reported with the start routine's message and the
    // window stays.
    void scriptThatCannotStartIsReported()
    {
        test::ShellRecorder refusing;
        refusing.answer = false;
        const QString inst = test::stateDir() + QStringLiteral("/nostart/");
        const QString file = writeFile(inst + QStringLiteral("a.so"));
        writeFile(inst + QStringLiteral("setup.log"), (inst + "\n" + file + "\n").toUtf8());
        writeKey(inst);
        win::setShellRunner(&refusing);
        bool closed = true;
        const UninstallOutcome outcome = pressUninstall(&closed);
        QCOMPARE(outcome.result, UninstallOutcome::StartFailed);
        QVERIFY(!closed);
        QCOMPARE(win::dialogs::shown().value(0).text, QStringLiteral("重启时出错"));
        QVERIFY(!QFile::exists(file));
        QVERIFY(!keyExists());
    }

    // The whole round with real processes: install, then uninstall through the window.
    void installThenUninstall()
    {
        const QString inst = test::stateDir() + QStringLiteral("/Program Files/folioman");
        const QString outside = test::stateDir() + QStringLiteral("/outside");
        const QString precious = writeFile(outside + QStringLiteral("/precious.txt"), "keep me");

        QProcess installer;
        installer.start(win::programPath(QStringLiteral("Install")), {inst});
        QVERIFY(installer.waitForFinished(30000));
        QCOMPARE(installer.exitCode(), 0);
        QVERIFY(keyExists());
        {
            win::TRegistry reg;
            reg.setRootKey(win::RootKey::LocalMachine);
            QVERIFY(reg.OpenKeyReadOnly(keyPath()));
            QCOMPARE(reg.ReadString(QStringLiteral("InstallLocation")), inst + u'/');
        }
        const QString log = inst + QStringLiteral("/setup.log");
        QStringList listed = QString::fromUtf8(test::readFile(log)).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(listed.first(), inst + u'/');
        QCOMPARE(listed.last(), log);
        for (const QString &program : tools::installedPrograms()) {
            QVERIFY2(listed.contains(inst + u'/' + program), qPrintable(program));
            QVERIFY(QFileInfo(inst + u'/' + program).isExecutable());
        }
        // The database functions and the embedded server's data, each folder before its files.
        const qsizetype share = listed.indexOf(inst + QStringLiteral("/share/"));
        QVERIFY(share > 0);
        QVERIFY(listed.indexOf(inst + QStringLiteral("/share/charsets/")) > share);
        QVERIFY(listed.indexOf(inst + QStringLiteral("/share/charsets/Index.xml"))
                > listed.indexOf(inst + QStringLiteral("/share/charsets/")));
        QVERIFY(QFile::exists(inst + QStringLiteral("/share/charsets/Index.xml")));
        QVERIFY(listed.contains(inst + QStringLiteral("/plugin/shearfn.so")));

        // What else the folder holds: a folder of the list with a file of the list, a file the
        // list does not name, links out of the folder, and lines that point outside.
        const QString doc = writeFile(inst + QStringLiteral("/doc/readme.txt"));
        const QString foreign = writeFile(inst + QStringLiteral("/foreign.txt"));
        QVERIFY(QFile::link(outside, inst + QStringLiteral("/outlink")));
        QVERIFY(QFile::link(precious, inst + QStringLiteral("/precious-link")));
        listed << inst + QStringLiteral("/doc/") << doc << inst + QStringLiteral("/outlink/precious.txt")
               << inst + QStringLiteral("/outlink/") << inst + QStringLiteral("/precious-link")
               << inst + QStringLiteral("/../../outside/precious.txt") << precious;
        writeFile(log, listed.join(u'\n').toUtf8() + '\n');

        bool closed = false;
        const UninstallOutcome outcome = pressUninstall(&closed);
        QCOMPARE(outcome.result, UninstallOutcome::Done);
        QVERIFY(closed);
        QVERIFY(win::dialogs::shown().isEmpty());
        QVERIFY(!keyExists());
        QCOMPARE(outcome.leftAlone.size(), 5);
        for (const QString &program : tools::installedPrograms())
            QVERIFY2(!QFileInfo::exists(inst + u'/' + program), qPrintable(program));
        QVERIFY(!QFile::exists(doc));
        QVERIFY(!QFile::exists(log));

        // The script, started hidden, takes the emptied folder and itself.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(inst + QStringLiteral("/doc")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(inst + QStringLiteral("/share")), 15000);
        QVERIFY(!QFileInfo::exists(inst + QStringLiteral("/plugin")));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(inst + QStringLiteral("/setup.sh")), 15000);
        QVERIFY(QFile::exists(foreign));
        QVERIFY(QDir(inst).exists()); // it still holds what the list does not name
        QVERIFY(QFileInfo(inst + QStringLiteral("/outlink")).isSymLink());
        QVERIFY(QFileInfo(inst + QStringLiteral("/precious-link")).isSymLink());
        QCOMPARE(test::readFile(precious), QByteArray("keep me"));
        QCOMPARE(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"precious.txt"});

        // Once more: the key has gone, so nothing is done.
        win::dialogs::clear();
        QCOMPARE(pressUninstall().result, UninstallOutcome::Refused);
    }

    void windowAsItShouldBe()
    {
        tools::TfmUnIst form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), QSize(517, 314));
        QCOMPARE(form.Label3->text(), QStringLiteral("感谢使用典藏档案管理系统"));
        QCOMPARE(form.Label1->text(), QStringLiteral("选择你卸载原因，以便改进程序"));
        QCOMPARE(form.dblistBoxEx1->count(), 4);
        QCOMPARE(form.PNGButton1->caption(), QStringLiteral("立即卸载"));
        QVERIFY(form.ProgressBar1->isHidden());
        // Dragging on a label moves the window.
        const QPoint before = form.pos();
        QTest::mousePress(form.Label1, Qt::LeftButton, {}, QPoint(5, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(45, 25), form.Label1->mapToGlobal(QPointF(45, 25)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(form.Label1, &move);
        QTest::mouseRelease(form.Label1, Qt::LeftButton, {}, QPoint(45, 25));
        QTRY_COMPARE(form.pos(), before + QPoint(40, 20));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestUninstall)
#include "tst_uninstall.moc"
