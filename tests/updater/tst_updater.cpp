// The update engine against a real HTTP server on 127.0.0.1: version test, installation of
// plain files, refusal of unsigned, tampered, unsafe and incomplete updates, one run at a time,
// the restart question and its script, and the progress window.
#include "TestSupport.h"
#include "UpdateTestKit.h"

#include "Dialogs.h"
#include "Paths.h"
#include "RestartScript.h"
#include "SafePaths.h"
#include "Download.h"
#include "ShowMessFm.h"
#include "Signature.h"
#include "appUpdater.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace folioman::updater;
using folioman::test::ListedFile;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

struct Recorded
{
    QList<int> errors;
    QStringList errorParameters;
    QStringList statuses;
    QStringList successes;
};

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

    std::unique_ptr<folioman::test::UpdateHttpServer> server;
    std::unique_ptr<folioman::test::TestSigner> signer;
    std::unique_ptr<QTemporaryDir> program;
    Recorded seen;

    QString manifestUrl() const { return server->base() + QStringLiteral("/client/folioman.xml"); }
    QString filesUrl() const { return server->base() + QStringLiteral("/client/files/"); }
    QString installed(const QString &relative) const { return program->filePath(relative); }

    void serve(const QString &version, const QList<ListedFile> &files)
    {
        folioman::test::publish(*server, *signer, QStringLiteral("/client/folioman.xml"),
                                folioman::test::makeManifest(version, files, filesUrl()));
        folioman::test::publishFiles(*server, QStringLiteral("/client/files"), files);
    }

    std::unique_ptr<TWebUpdaterEx> engine(double current)
    {
        auto e = std::make_unique<TWebUpdaterEx>();
        e->SaveBackup = false;
        e->AppCurrentVer = current;
        e->WebInfoUrl = manifestUrl();
        e->programFolder = program->path();
        e->hostProgram = program->filePath(QStringLiteral("host"));
        e->OnError = [this](int code, const QString &parameter, const QString &) {
            seen.errors << code;
            seen.errorParameters << parameter;
        };
        e->OnChangeText = [this](const QString &text) { seen.statuses << text; };
        e->OnSuccess = [this](int, const QString &, const QString &message) { seen.successes << message; };
        return e;
    }

    int fileRequests() const
    {
        int n = 0;
        for (const QString &r : server->requests())
            if (r.startsWith(QLatin1String("/client/files/")))
                ++n;
        return n;
    }

private slots:
    void init()
    {
        server = std::make_unique<folioman::test::UpdateHttpServer>();
        signer = std::make_unique<folioman::test::TestSigner>();
        program = std::make_unique<QTemporaryDir>();
        seen = Recorded();
        folioman::test::writeUpdateSettings(folioman::win::stateDir(), {}, {}, signer->publicKeyBase64());
        QFile::remove(installedVersionFile(program->filePath(QStringLiteral("host"))));
        folioman::win::dialogs::clear();
    }

    void noUpdateWhenNotNewer_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<QString>("offered");
        QTest::newRow("same") << 1.5 << "1.5";
        QTest::newRow("same in thousandths") << 1.5 << "1.500";
        QTest::newRow("older") << 1.5 << "1.4";
    }
    void noUpdateWhenNotNewer()
    {
        QFETCH(double, current);
        QFETCH(QString, offered);
        serve(offered, {{QStringLiteral("a.txt"), {}, QStringLiteral("no"), "new", {}}});
        writeFile(installed(QStringLiteral("a.txt")), "old");
        auto e = engine(current);
        QVERIFY(!e->RunUpdateIfNewer());
        QVERIFY(!e->installed());
        QCOMPARE(fileRequests(), 0);
        QCOMPARE(fileBytes(installed(QStringLiteral("a.txt"))), QByteArray("old"));
        QVERIFY(seen.statuses.contains(QStringLiteral("你的程序已是最新版本了")));
        QVERIFY(seen.statuses.contains(QStringLiteral("没有新版本可用升级")));
        QVERIFY(!QFile::exists(e->FullLogFileName()));
    }

    void installsPlainFiles()
    {
        const QList<ListedFile> files{{QStringLiteral("a.txt"), QStringLiteral("ApplicationFolder"), QStringLiteral("no"), "new a", {}},
                                      {QStringLiteral("b.txt"), QStringLiteral("sub"), QStringLiteral("no"), "new b", {}}};
        serve(QStringLiteral("1.6"), files);
        writeFile(installed(QStringLiteral("a.txt")), "old a");
        auto e = engine(1.5);
        QVERIFY(e->RunUpdateIfNewer());
        QVERIFY(e->installed());
        QVERIFY(!e->restartPending());
        QCOMPARE(e->AppNewVer, 1.6);
        QCOMPARE(fileBytes(installed(QStringLiteral("a.txt"))), QByteArray("new a"));
        QCOMPARE(fileBytes(installed(QStringLiteral("sub/b.txt"))), QByteArray("new b"));
        QCOMPARE(seen.successes, QStringList{QStringLiteral("升级成功.")});
        QCOMPARE(recordedInstalledVersion(e->hostProgram), 1.6);
        QVERIFY(!QFileInfo::exists(folioman::win::statePath(QStringLiteral("Updates"))));
        QVERIFY(!QFile::exists(e->FullLogFileName()));
        QVERIFY(!QFile::exists(installed(QStringLiteral("a.txt.update-new"))));
        // The file addresses carry the new version when no query was set.
        QVERIFY(server->requests().contains(QStringLiteral("/client/files/a.txt?&ver=1.6")));
    }

    // A plain x.ex_ arrives and is installed as x.exe; a restart file keeps its listed name.
    void exUnderscoreBecomesExe()
    {
        serve(QStringLiteral("2"), {{QStringLiteral("tool.ex_"), {}, QStringLiteral("no"), "tool", {}}});
        auto e = engine(1);
        QVERIFY(e->RunUpdateIfNewer());
        QCOMPARE(fileBytes(installed(QStringLiteral("tool.exe"))), QByteArray("tool"));
        QVERIFY(!QFile::exists(installed(QStringLiteral("tool.ex_"))));
    }

    // With ShowUserMessages the update information is shown first; Abort ends the run before
    // anything is fetched.
    void updateInformationCanBeDeclined()
    {
        serve(QStringLiteral("2"), {{QStringLiteral("a.txt"), {}, QStringLiteral("no"), "a", {}},
                                    {QStringLiteral("b.txt"), {}, QStringLiteral("yes"), "b", {}}});
        folioman::win::dialogs::setNextAnswer(QMessageBox::Abort);
        auto e = engine(1);
        e->ShowUserMessages = e->ShowChangeLog = e->ShowUpdateFilesList = e->ShowPersonalDetails = true;
        e->EMail = QStringLiteral("support@example.org");
        QVERIFY(!e->RunUpdateIfNewer());
        const auto shown = folioman::win::dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).buttons, QMessageBox::Ok | QMessageBox::Abort);
        QCOMPARE(shown.at(0).text, QStringLiteral("找到更新版本!!更新内容如下:\r\n\r\n修正\r\n将更新如下文件:\r\na.txt\r\nb.txt\r\n"
                                                  "软件提供商:maker\r\n公司名称:maker\r\n邮件:  support@example.org"));
        QCOMPARE(fileRequests(), 0);
        QVERIFY(!QFile::exists(installed(QStringLiteral("a.txt"))));
    }

    // Nothing is replaced when the manifest is not signed with the configured key or a file is
    // not the one the manifest names.
    void refusesUnsignedOrTampered_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("manifest without signature") << "unsigned";
        QTest::newRow("manifest signed by another key") << "other key";
        QTest::newRow("manifest changed after signing") << "changed";
        QTest::newRow("file changed") << "file";
    }
    void refusesUnsignedOrTampered()
    {
        QFETCH(QString, fault);
        const QList<ListedFile> files{{QStringLiteral("a.txt"), {}, QStringLiteral("no"), "new a", {}},
                                      {QStringLiteral("b.txt"), {}, QStringLiteral("no"), "new b", {}}};
        serve(QStringLiteral("2"), files);
        if (fault == QLatin1String("unsigned")) {
            server->remove(QStringLiteral("/client/folioman.xml.sig"));
        } else if (fault == QLatin1String("other key")) {
            folioman::test::TestSigner other;
            folioman::test::publish(*server, other, QStringLiteral("/client/folioman.xml"),
                                    folioman::test::makeManifest(QStringLiteral("2"), files, filesUrl()));
        } else if (fault == QLatin1String("changed")) {
            QByteArray xml = folioman::test::makeManifest(QStringLiteral("2"), files, filesUrl());
            server->put(QStringLiteral("/client/folioman.xml"), xml.replace("<Version>2<", "<Version>3<"));
        } else {
            server->put(QStringLiteral("/client/files/b.txt"), "evil b");
        }
        writeFile(installed(QStringLiteral("a.txt")), "old a");
        auto e = engine(1);
        bool aborted = false;
        try {
            QVERIFY(!e->RunUpdateIfNewer());
        } catch (const SilentAbort &) {
            aborted = true;
        }
        QCOMPARE(aborted, fault != QLatin1String("file"));
        QCOMPARE(fileBytes(installed(QStringLiteral("a.txt"))), QByteArray("old a"));
        QVERIFY(!QFile::exists(installed(QStringLiteral("b.txt"))));
        QVERIFY(seen.successes.isEmpty());
        QCOMPARE(recordedInstalledVersion(e->hostProgram), 0.0);
        if (fault == QLatin1String("file"))
            QVERIFY(seen.errorParameters.contains(verificationFailedText(QStringLiteral("b.txt"))));
        else
            QCOMPARE(fileRequests(), 0);
        QVERIFY(!e->busy());
        QVERIFY(!TWebUpdaterEx::anyRunBusy());
    }

    void refusesUnsafeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("message");
        QTest::newRow("name climbing up") << "../evil.txt" << "ApplicationFolder" << refusedNameText(QStringLiteral("../evil.txt"));
        QTest::newRow("absolute name") << "/tmp/evil.txt" << "ApplicationFolder" << refusedNameText(QStringLiteral("/tmp/evil.txt"));
        QTest::newRow("destination climbing up") << "evil.txt" << "..\\.." << refusedDestinationText(QStringLiteral("..\\.."));
        QTest::newRow("absolute destination") << "evil.txt" << "/tmp" << refusedDestinationText(QStringLiteral("/tmp"));
    }
    void refusesUnsafeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, destination);
        QFETCH(QString, message);
        serve(QStringLiteral("2"), {{QStringLiteral("good.txt"), {}, QStringLiteral("no"), "good", {}},
                                    {name, destination, QStringLiteral("no"), "evil", {}}});
        auto e = engine(1);
        QVERIFY_THROWS_EXCEPTION(SilentAbort, e->RunUpdateIfNewer());
        QVERIFY(seen.errorParameters.contains(message));
        QVERIFY(seen.statuses.contains(message));
        QCOMPARE(fileRequests(), 0);
        QVERIFY(!QFile::exists(installed(QStringLiteral("good.txt"))));
    }

    void cutDownloadKeepsTheOldFiles()
    {
        const QList<ListedFile> files{{QStringLiteral("a.txt"), {}, QStringLiteral("no"), "new a", {}},
                                      {QStringLiteral("b.bin"), {}, QStringLiteral("no"), QByteArray(300000, 'b'), {}}};
        serve(QStringLiteral("2"), files);
        server->cutAfter(QStringLiteral("/client/files/b.bin"), 4096);
        writeFile(installed(QStringLiteral("a.txt")), "old a");
        writeFile(installed(QStringLiteral("b.bin")), "old b");
        auto e = engine(1);
        QVERIFY(!e->RunUpdateIfNewer());
        QCOMPARE(fileBytes(installed(QStringLiteral("a.txt"))), QByteArray("old a"));
        QCOMPARE(fileBytes(installed(QStringLiteral("b.bin"))), QByteArray("old b"));
        QVERIFY(seen.successes.isEmpty());
        QVERIFY(!QFileInfo::exists(folioman::win::statePath(QStringLiteral("Updates"))));
    }

    // A file that cannot be put in place fails the run: no success, and the file staged before
    // it does not replace its target either.
    void failedCopyIsNotASuccess()
    {
        serve(QStringLiteral("2"), {{QStringLiteral("a.txt"), {}, QStringLiteral("no"), "new a", {}},
                                    {QStringLiteral("b.txt"), {}, QStringLiteral("no"), "new b", {}}});
        writeFile(installed(QStringLiteral("a.txt")), "old a");
        QVERIFY(QDir().mkpath(installed(QStringLiteral("b.txt/in the way"))));
        auto e = engine(1);
        QVERIFY(!e->RunUpdateIfNewer());
        QVERIFY(!e->installed());
        QVERIFY(seen.errors.contains(1));
        QVERIFY(seen.errorParameters.contains(QStringLiteral("b.txt")));
        QVERIFY(seen.successes.isEmpty());
        QVERIFY(!seen.statuses.contains(QStringLiteral("升级成功.")));
        QCOMPARE(fileBytes(installed(QStringLiteral("a.txt"))), QByteArray("old a"));
        QVERIFY(!QFile::exists(installed(QStringLiteral("a.txt.update-new"))));
        QCOMPARE(recordedInstalledVersion(e->hostProgram), 0.0);
    }

    void secondRunIsRefusedWhileOneIsBusy()
    {
        serve(QStringLiteral("2"), {{QStringLiteral("a.txt"), {}, QStringLiteral("no"), "new a", {}}});
        server->delay(QStringLiteral("/client/files/a.txt"), 800);
        auto first = engine(1);
        auto second = engine(1);
        bool secondAnswer = true;
        QStringList secondStatuses;
        second->OnChangeText = [&](const QString &text) { secondStatuses << text; };
        first->OnProgress = [&](int, int, const QString &text) {
            if (text.startsWith(QStringLiteral("正在下载文件:")))
                QTimer::singleShot(100, [&] { secondAnswer = second->RunUpdate(); });
        };
        QVERIFY(first->RunUpdateIfNewer());
        QVERIFY(!secondAnswer);
        QCOMPARE(seen.errors.count(11), 1);
        QCOMPARE(secondStatuses, QStringList{QStringLiteral("正在处理升级,请等待...")});
        QCOMPARE(server->count(QStringLiteral("/client/folioman.xml")), 1);
        QCOMPARE(fileBytes(installed(QStringLiteral("a.txt"))), QByteArray("new a"));
        // Once the first run is over, runs are taken again.
        serve(QStringLiteral("3"), {{QStringLiteral("a.txt"), {}, QStringLiteral("no"), "newer a", {}}});
        QVERIFY(engine(2)->RunUpdateIfNewer());
        QCOMPARE(fileBytes(installed(QStringLiteral("a.txt"))), QByteArray("newer a"));
    }

    void noToTheRestartLeavesTheProgram()
    {
        serve(QStringLiteral("2"), {{QStringLiteral("a.txt"), {}, QStringLiteral("no"), "new a", {}},
                                    {QStringLiteral("host.bin"), {}, QStringLiteral("yes"), "new host", {}}});
        writeFile(installed(QStringLiteral("host.bin")), "old host");
        folioman::win::dialogs::setNextAnswer(QMessageBox::No);
        auto e = engine(1);
        QVERIFY(!e->RunUpdateIfNewer());
        QVERIFY(!e->restartStarted());
        QVERIFY(!e->installed());
        const auto shown = folioman::win::dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, QStringLiteral("程序已完成升级,需要重新启动\r\n\r\n选择“是”立刻启动"));
        QCOMPARE(shown.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(fileBytes(installed(QStringLiteral("host.bin"))), QByteArray("old host"));
        QCOMPARE(recordedInstalledVersion(e->hostProgram), 0.0);
        QVERIFY(seen.successes.isEmpty());
        QVERIFY(QDir(folioman::win::stateDir()).entryList({QStringLiteral("*.sh")}).isEmpty());
    }

    // Yes: the script waits for the host process, swaps the restart file in and starts the
    // host program again.
    void yesToTheRestartStartsTheScript()
    {
        serve(QStringLiteral("2"), {{QStringLiteral("host.bin"), QStringLiteral("ApplicationFolder"), QStringLiteral("yes"), "new host", {}}});
        writeFile(installed(QStringLiteral("host.bin")), "old host");
        const QString marker = installed(QStringLiteral("restarted"));
        writeFile(installed(QStringLiteral("host")), QStringLiteral("#!/bin/sh\ncat %1 > %2\n")
                                                          .arg(shellQuote(installed(QStringLiteral("host.bin"))), shellQuote(marker))
                                                          .toUtf8());
        QFile::setPermissions(installed(QStringLiteral("host")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess host;
        host.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(host.waitForStarted());
        folioman::win::dialogs::setNextAnswer(QMessageBox::Yes);
        auto e = engine(1);
        e->hostPid = host.processId();
        QVERIFY(e->RunUpdateIfNewer());
        QVERIFY(e->restartStarted());
        QTest::qWait(500);
        QCOMPARE(fileBytes(installed(QStringLiteral("host.bin"))), QByteArray("old host"));
        host.kill();
        host.waitForFinished();
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(marker), QByteArray("new host"), 10000);
        QCOMPARE(recordedInstalledVersion(e->hostProgram), 2.0);
        QTRY_VERIFY(!QFileInfo::exists(folioman::win::statePath(QStringLiteral("Updates"))));
    }

    // The window shows the version, the addresses and one line per step while the files come.
    void progressWindowShowsTheSteps()
    {
        serve(QStringLiteral("2.5"), {{QStringLiteral("readme.txt"), {}, QStringLiteral("no"), "r", {}},
                                      {QStringLiteral("help.chm"), {}, QStringLiteral("no"), QByteArray(50000, 'h'), {}}});
        server->delay(QStringLiteral("/client/files/help.chm"), 700);
        auto e = engine(1);
        QString version, memo, manifestLabel;
        bool visible = false;
        e->OnProgress = [&](int, int, const QString &text) {
            if (text != QStringLiteral("正在下载文件:help.chm"))
                return;
            QTimer::singleShot(300, [&] {
                TShowMess *w = e->progressWindow();
                QVERIFY(w);
                visible = w->isVisible();
                version = w->findChild<QLabel *>(QStringLiteral("Label4"))->text();
                manifestLabel = w->findChild<QLabel *>(QStringLiteral("Label2"))->text();
                memo = w->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
                folioman::test::photographScreenIfAsked();
            });
        };
        QVERIFY(e->RunUpdateIfNewer());
        QVERIFY(visible);
        QCOMPARE(version, QStringLiteral("Ver:2.5"));
        QCOMPARE(manifestLabel, manifestUrl());
        QCOMPARE(memo, QStringLiteral("下载文件\n正在下载文件:readme.txt\n正在下载文件:help.chm"));
        QVERIFY(!e->progressWindow()); // freed when the installation is over
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestUpdater)
#include "tst_updater.moc"
