// The client's update steps in real processes: a host program with the updater library in a
// private program folder, a local HTTP server, the restart script and the restarted program.
#include "TestSupport.h"
#include "UpdateTestKit.h"

#include "Error.h"
#include "IDownFile.h"
#include "Paths.h"
#include "Signature.h"
#include "UpdateSteps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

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

} // namespace

class TestUpdateFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<folioman::test::UpdateHttpServer> server;
    std::unique_ptr<folioman::test::TestSigner> signer;
    std::unique_ptr<QTemporaryDir> dir;

    QString programFolder() const { return dir->filePath(QStringLiteral("program")); }
    QString home() const { return dir->filePath(QStringLiteral("home")); }
    QString inProgram(const QString &name) const { return programFolder() + u'/' + name; }
    QString base() const { return server->base() + QStringLiteral("/client/"); }

    // Runs the host's update steps and answers its output once it has ended.
    QString runSteps(double version, const QString &answer)
    {
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FOLIOMAN_HOME"), home());
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start(inProgram(QStringLiteral("update_host")),
                   {QStringLiteral("steps"), QString::number(version), answer});
        if (!host.waitForStarted())
            return QStringLiteral("<not started>");
        // The HTTP server lives on this thread: keep serving while the host runs.
        if (!QTest::qWaitFor([&] { return host.state() == QProcess::NotRunning; }, 60000))
            qWarning("the host did not end in time");
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished();
            return QStringLiteral("<did not end>");
        }
        return QString::fromUtf8(host.readAllStandardOutput());
    }

    // The signed library manifest naming the genuine library, and the library bytes served.
    void serveLibrary(const QByteArray &served)
    {
        const QString lib = folioman::updater::UpdaterLibraryName;
        const QList<ListedFile> listed{{lib, QStringLiteral("ApplicationFolder"), QStringLiteral("no"),
                                        fileBytes(folioman::win::programPath(lib)), {}}};
        folioman::test::publish(*server, *signer, QStringLiteral("/client/dllfile.xml"),
                                folioman::test::makeManifest(QStringLiteral("1"), listed, base()));
        server->put(QStringLiteral("/client/") + lib, served);
    }

    void serveClient(const QString &version, const QList<ListedFile> &files)
    {
        folioman::test::publish(*server, *signer, QStringLiteral("/client/folioman.xml"),
                                folioman::test::makeManifest(version, files, base() + QStringLiteral("files/")));
        folioman::test::publishFiles(*server, QStringLiteral("/client/files"), files);
    }

private slots:
    void init()
    {
        server = std::make_unique<folioman::test::UpdateHttpServer>();
        signer = std::make_unique<folioman::test::TestSigner>();
        dir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(programFolder());
        for (const QString &name : {QStringLiteral("update_host"), folioman::updater::UpdaterLibraryName})
            QVERIFY(QFile::copy(folioman::win::programPath(name), inProgram(name)));
        folioman::test::writeUpdateSettings(home(), base(), {}, signer->publicKeyBase64());
        serveLibrary(fileBytes(folioman::win::programPath(folioman::updater::UpdaterLibraryName)));
    }

    // Two files: one replaced at once, one by the restart script after the host has ended;
    // the host is started again, and the next check finds the version installed.
    void updateOfTwoFilesRestartsTheProgram()
    {
        const QList<ListedFile> files{{QStringLiteral("readme.txt"), QStringLiteral("ApplicationFolder"), QStringLiteral("no"), "readme 2.5", {}},
                                      {QStringLiteral("tool.dat"), QStringLiteral("data"), QStringLiteral("yes"), "tool 2.5", {}}};
        serveClient(QStringLiteral("2.5"), files);
        writeFile(inProgram(QStringLiteral("readme.txt")), "readme 1");
        writeFile(inProgram(QStringLiteral("data/tool.dat")), "tool 1");

        const QString out = runSteps(1.0, QStringLiteral("yes"));
        QVERIFY2(out.contains(QStringLiteral("dialog: 程序已完成升级,需要重新启动||选择“是”立刻启动")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("started=1 version=1\n")), qPrintable(out));
        QCOMPARE(fileBytes(inProgram(QStringLiteral("readme.txt"))), QByteArray("readme 2.5"));

        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(home() + QStringLiteral("/host-log.txt")), QByteArray("restarted\n"), 20000);
        QCOMPARE(fileBytes(inProgram(QStringLiteral("data/tool.dat"))), QByteArray("tool 2.5"));
        QCOMPARE(fileBytes(home() + QStringLiteral("/update_host.installed-version")), QByteArray("2.5\n"));
        QVERIFY(!QFileInfo::exists(home() + QStringLiteral("/Updates")));
        QVERIFY(!QFileInfo::exists(home() + QStringLiteral("/update_host-update.sh")));
        QVERIFY(!QFileInfo::exists(inProgram(QStringLiteral("data/tool.dat.update-old"))));

        // The settings file still says 1: the installed version counts, nothing is fetched again.
        const QString again = runSteps(1.0, QStringLiteral("yes"));
        QVERIFY2(again.contains(QStringLiteral("started=0 version=2.5\n")), qPrintable(again));
        QCOMPARE(server->count(QStringLiteral("/client/files/tool.dat")), 1);
        QCOMPARE(server->count(QStringLiteral("/client/folioman.xml")), 2);
    }

    void noUpdateWhenNotNewer_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::newRow("same") << "1";
        QTest::newRow("older") << "0.5";
    }
    // The answer keeps the installed version: an older manifest does not lower it.
    void noUpdateWhenNotNewer()
    {
        QFETCH(QString, offered);
        serveClient(offered, {{QStringLiteral("readme.txt"), {}, QStringLiteral("no"), "readme new", {}}});
        const QString out = runSteps(1.0, QStringLiteral("yes"));
        QVERIFY2(out.contains(QStringLiteral("started=0 version=1\n")), qPrintable(out));
        QCOMPARE(server->count(QStringLiteral("/client/folioman.xml")), 1);
        QCOMPARE(server->count(QStringLiteral("/client/files/readme.txt")), 0);
        QVERIFY(!QFile::exists(inProgram(QStringLiteral("readme.txt"))));
    }

    // A missing library is fetched from beside the library manifest, checked against the
    // signed digest, loaded and used for the update check.
    void missingLibraryIsFetchedVerifiedAndUsed_data()
    {
        QTest::addColumn<bool>("tampered");
        QTest::newRow("genuine") << false;
        QTest::newRow("tampered") << true;
    }
    void missingLibraryIsFetchedVerifiedAndUsed()
    {
        QFETCH(bool, tampered);
        const QString lib = folioman::updater::UpdaterLibraryName;
        QVERIFY(QFile::remove(inProgram(lib)));
        QByteArray library = fileBytes(folioman::win::programPath(lib));
        if (tampered)
            library[library.size() / 2] = char(library.at(library.size() / 2) ^ 0x55);
        serveLibrary(library);
        serveClient(QStringLiteral("1"), {{QStringLiteral("readme.txt"), {}, QStringLiteral("no"), "readme", {}}});

        const QString out = runSteps(1.0, QStringLiteral("yes"));
        QVERIFY2(out.contains(QStringLiteral("dialog: 缺少动态库文件，必须下载")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("started=0 version=1\n")), qPrintable(out));
        QVERIFY(server->requests().contains(QStringLiteral("/client/dllfile.xml.sig?")));
        QCOMPARE(server->count(QStringLiteral("/client/") + lib), tampered ? 1 : 2); // fetched, then installed by DownFile
        QVERIFY(!QFile::exists(inProgram(lib + QStringLiteral(".part"))));
        if (tampered) {
            QVERIFY(!QFile::exists(inProgram(lib)));
            QCOMPARE(server->count(QStringLiteral("/client/folioman.xml")), 0);
        } else {
            QCOMPARE(fileBytes(inProgram(lib)), fileBytes(folioman::win::programPath(lib)));
            // The library that was fetched answered the update check.
            QCOMPARE(server->count(QStringLiteral("/client/folioman.xml")), 1);
        }
    }

    // An installed library is loaded only after it has matched the signed library manifest:
    // one that differs is replaced by the signed one first; without the manifest none is loaded.
    void installedLibraryIsCheckedBeforeItIsLoaded_data()
    {
        QTest::addColumn<bool>("manifestServed");
        QTest::newRow("changed library, manifest served") << true;
        QTest::newRow("changed library, no manifest") << false;
    }
    void installedLibraryIsCheckedBeforeItIsLoaded()
    {
        QFETCH(bool, manifestServed);
        const QString lib = folioman::updater::UpdaterLibraryName;
        QByteArray changed = fileBytes(inProgram(lib));
        changed.append("appended");
        QFile::remove(inProgram(lib));
        writeFile(inProgram(lib), changed);
        if (!manifestServed)
            server->remove(QStringLiteral("/client/dllfile.xml"));
        serveClient(QStringLiteral("1"), {{QStringLiteral("readme.txt"), {}, QStringLiteral("no"), "readme", {}}});

        const QString out = runSteps(1.0, QStringLiteral("yes"));
        QVERIFY2(out.contains(QStringLiteral("started=0 version=1\n")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("缺少动态库文件")), qPrintable(out));
        if (manifestServed) {
            QCOMPARE(fileBytes(inProgram(lib)), fileBytes(folioman::win::programPath(lib)));
            QCOMPARE(server->count(QStringLiteral("/client/folioman.xml")), 1);
        } else {
            QCOMPARE(fileBytes(inProgram(lib)), changed);
            QCOMPARE(server->count(QStringLiteral("/client/") + lib), 0);
            QCOMPARE(server->count(QStringLiteral("/client/folioman.xml")), 0);
        }
    }

    // The library's class, created the way the program creates it: empty addresses run
    // nothing, and ShowMsg shows its text in a box without caption.
    void classOfTheLibrary()
    {
        auto library = folioman::com::loadProgramLibrary(folioman::updater::UpdaterLibraryName);
        folioman::com::InterfacePtr<folioman::com::IUnknown> object;
        folioman::com::CreateObjectFromDll(folioman::updater::downFileClassId(), *library, object);
        auto downFile = object.query<folioman::updater::IDownFile>();
        QVERIFY(downFile);
        QCOMPARE(downFile->DownFile(QString()), 0.0);
        double version = 1.5;
        QVERIFY(!downFile->CheckUpdate(QString(), &version));
        QCOMPARE(version, 1.5);
        QString text = QStringLiteral("<none>"), caption;
        QTimer::singleShot(100, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    text = box->text();
                    caption = box->windowTitle();
                    box->button(QMessageBox::Ok)->click();
                }
        });
        QCOMPARE(downFile->ShowMsg(QStringLiteral("升级服务器暂停服务")), folioman::com::kOk);
        QCOMPARE(text, QStringLiteral("升级服务器暂停服务"));
        QVERIFY(caption.isEmpty());
        // Another class id is not served.
        folioman::com::InterfacePtr<folioman::com::IUnknown> none;
        QVERIFY_THROWS_EXCEPTION(folioman::Error,
                                 folioman::com::CreateObjectFromDll(QUuid::createUuid(), *library, none));
    }

    // The client's start-up reaches these steps once the program has installed them; without
    // the address setting they ask nobody.
    void startupReachesTheInstalledSteps()
    {
        using namespace folioman::client;
        InstallUpdateSteps();
        // No manifest is served, so nothing can be installed into this test's program folder.
        folioman::test::writeUpdateSettings(folioman::win::stateDir(), base(), {}, signer->publicKeyBase64());
        UpdateAnswer answer = RunUpdater(1.25);
        QVERIFY(!answer.started);
        QCOMPARE(answer.version, 1.25);
        QCOMPARE(server->count(QStringLiteral("/client/folioman.xml")), 1);
        const int asked = int(server->requests().size());
        folioman::test::writeUpdateSettings(folioman::win::stateDir(), {}, {}, signer->publicKeyBase64());
        answer = RunUpdater(1.25);
        QCOMPARE(answer.version, 1.25);
        QCOMPARE(server->requests().size(), asked);
        setUpdaterStep({});
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestUpdateFlow)
#include "tst_updateflow.moc"
