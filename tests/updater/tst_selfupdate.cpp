// The server program's self-update: refusals in process, and the real program updating
// itself once (through the restart script) and not again, because the program that was
// installed knows its own newer version.
#include "TestSupport.h"
#include "UpdateTestKit.h"

#include "Paths.h"
#include "ProgramVersion.h"
#include "SafePaths.h"
#include "SelfUpdate.h"
#include "Versions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

using folioman::test::ListedFile;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Processes whose executable is exactly program (a file of this test's private folder).
QList<qint64> processesOf(const QString &program)
{
    QList<qint64> pids;
    const QString wanted = QFileInfo(program).canonicalFilePath();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == wanted)
            pids << pid;
    }
    return pids;
}

} // namespace

class TestSelfUpdate : public QObject
{
    Q_OBJECT

    std::unique_ptr<folioman::test::UpdateHttpServer> server;
    std::unique_ptr<folioman::test::TestSigner> signer;

    QString manifestUrl() const { return server->base() + QStringLiteral("/server/folioman.xml"); }

    void serve(const QString &version, const QList<ListedFile> &files)
    {
        folioman::test::publish(*server, *signer, QStringLiteral("/server/folioman.xml"),
                                folioman::test::makeManifest(version, files, server->base() + QStringLiteral("/server/files/")));
        folioman::test::publishFiles(*server, QStringLiteral("/server/files"), files);
    }

    int fileRequests() const
    {
        int n = 0;
        for (const QString &r : server->requests())
            n += r.startsWith(QLatin1String("/server/files/")) ? 1 : 0;
        return n;
    }

private slots:
    void init()
    {
        server = std::make_unique<folioman::test::UpdateHttpServer>();
        signer = std::make_unique<folioman::test::TestSigner>();
        folioman::test::writeUpdateSettings(folioman::win::stateDir(), {}, manifestUrl(), signer->publicKeyBase64());
    }

    void UrlFileName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("windows path") << "C:\\prog\\vault\\vaultkeeper.exe" << "\\prog\\vault\\vaultkeeper.exe";
        QTest::newRow("blank ends it") << "C:\\Program Files\\vault.exe" << "\\Program";
        QTest::newRow("address") << "http://h/a/folioman.xml?x=1" << "folioman.xml";
        QTest::newRow("plain") << "vaultkeeper" << "aultkeeper";
    }
    void UrlFileName()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(folioman::updater::UrlFileName(text), name);
    }

    // Nothing is fetched or started when the manifest is not newer, is not signed, names an
    // unsafe file or brings a file that does not match.
    void refusals_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("expectedFileRequests");
        QTest::newRow("same version") << "same" << 0;
        QTest::newRow("unsigned") << "unsigned" << 0;
        QTest::newRow("name climbing up") << "name" << 0;
        QTest::newRow("absolute destination") << "destination" << 0;
        QTest::newRow("tampered file") << "tampered" << 2;
    }
    void refusals()
    {
        QFETCH(QString, fault);
        QFETCH(int, expectedFileRequests);
        const QString version = fault == QLatin1String("same") ? QString::fromLatin1(folioman::ProgramVersionText)
                                                                 : QStringLiteral("90");
        QList<ListedFile> files{{QStringLiteral("selfupdate-refused-a.txt"), {}, QStringLiteral("no"), "a", {}},
                                {QStringLiteral("selfupdate-refused-b.txt"), {}, QStringLiteral("yes"), "b", {}}};
        if (fault == QLatin1String("name"))
            files[1].name = QStringLiteral("../selfupdate-refused-b.txt");
        if (fault == QLatin1String("destination"))
            files[1].destination = QStringLiteral("/tmp");
        serve(version, files);
        if (fault == QLatin1String("unsigned"))
            server->remove(QStringLiteral("/server/folioman.xml.sig"));
        if (fault == QLatin1String("tampered"))
            server->put(QStringLiteral("/server/files/selfupdate-refused-b.txt"), "evil");
        QVERIFY(!folioman::updater::RunSelfUpdate(manifestUrl(), folioman::ProgramVersion));
        QCOMPARE(server->count(QStringLiteral("/server/folioman.xml")), 1);
        QCOMPARE(fileRequests(), expectedFileRequests);
        const QString updates = folioman::win::statePath(QStringLiteral("Updates.tst_selfupdate"));
        QVERIFY(!QFileInfo::exists(updates));
        QVERIFY(!QFileInfo::exists(updates + QStringLiteral(".sh")));
        QVERIFY(!QFile::exists(folioman::win::programPath(QStringLiteral("selfupdate-refused-a.txt"))));
    }

    // While the files come the window names the version and each file; a file that does not
    // match then ends the update with nothing replaced.
    void windowShowsTheDownload()
    {
        serve(QStringLiteral("90"), {{QStringLiteral("selfupdate-refused-a.txt"), {}, QStringLiteral("no"), "a", {}},
                                     {QStringLiteral("selfupdate-refused-b.txt"), {}, QStringLiteral("yes"), "b", {}}});
        server->put(QStringLiteral("/server/files/selfupdate-refused-b.txt"), "evil");
        server->delay(QStringLiteral("/server/files/selfupdate-refused-b.txt"), 700);
        QString title, lines;
        QTimer::singleShot(400, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QLatin1String("frWacth") || !w->isVisible())
                    continue;
                title = w->findChild<QLabel *>(QStringLiteral("Label1"))->text();
                lines = w->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
                folioman::test::photographScreenIfAsked();
            }
        });
        QVERIFY(!folioman::updater::RunSelfUpdate(manifestUrl(), folioman::ProgramVersion));
        QCOMPARE(title, QStringLiteral("正在升级程序......版本 90"));
        QCOMPARE(lines, QStringLiteral("下载:selfupdate-refused-a.txt\n下载:selfupdate-refused-b.txt"));
        QVERIFY(!QFile::exists(folioman::win::programPath(QStringLiteral("selfupdate-refused-a.txt"))));
    }

    // The real server program, copied into a private program folder, finds a newer version,
    // fetches it, ends, is replaced by the restart script and started again; the program that
    // starts is the new one, which checks once more and finds nothing to do.
    void updatesItselfOnceAndNotAgain()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("program"));
        const QString home = dir.filePath(QStringLiteral("home"));
        QDir().mkpath(program);
        QVERIFY(QFile::copy(folioman::win::programPath(QStringLiteral("vaultkeeper")), program + QStringLiteral("/vaultkeeper")));
        for (const QString &shared : {QStringLiteral("share"), QStringLiteral("plugin")})
            QVERIFY(QFile::link(folioman::win::programPath(shared), program + u'/' + shared));
        folioman::test::writeUpdateSettings(home, {}, manifestUrl(), signer->publicKeyBase64());
        const QByteArray next = fileBytes(folioman::win::programPath(QStringLiteral("vaultkeeper_next")));
        QVERIFY(next.size() > 1000);
        serve(QStringLiteral(FOLIOMAN_NEXT_VERSION),
              {{QStringLiteral("vaultkeeper"), QStringLiteral("ApplicationFolder"), QStringLiteral("yes"), next, {}}});

        // Whatever fails below, no server of this test outlives it.
        struct EndServers
        {
            QString program;
            ~EndServers()
            {
                for (const qint64 pid : processesOf(program))
                    ::kill(pid_t(pid), SIGKILL);
            }
        } endServers{program + QStringLiteral("/vaultkeeper")};
        QProcess old;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FOLIOMAN_HOME"), home);
        old.setProcessEnvironment(env);
        old.setProcessChannelMode(QProcess::ForwardedChannels);
        old.start(program + QStringLiteral("/vaultkeeper"), {});
        QVERIFY(old.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(old.state() == QProcess::NotRunning, 120000);
        QCOMPARE(old.exitCode(), 0);
        QCOMPARE(server->count(QStringLiteral("/server/files/vaultkeeper")), 1);

        // The restarted program asks once more.
        QTRY_COMPARE_WITH_TIMEOUT(server->count(QStringLiteral("/server/folioman.xml")), 2, 60000);
        QCOMPARE(fileBytes(program + QStringLiteral("/vaultkeeper")), next);
        const QString nextVersion = folioman::updater::versionText(*folioman::updater::parseVersion(QStringLiteral(FOLIOMAN_NEXT_VERSION)));
        QCOMPARE(fileBytes(home + QStringLiteral("/vaultkeeper.installed-version")), nextVersion.toUtf8() + '\n');
        QTRY_VERIFY_WITH_TIMEOUT(!processesOf(program + QStringLiteral("/vaultkeeper")).isEmpty(), 10000);
        QTest::qWait(1500);
        QCOMPARE(server->count(QStringLiteral("/server/folioman.xml")), 2);
        QCOMPARE(server->count(QStringLiteral("/server/files/vaultkeeper")), 1);
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/Updates.vaultkeeper")));
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/Updates.vaultkeeper.sh")));

        // The restarted server runs on: end it the clean way.
        const QList<qint64> running = processesOf(program + QStringLiteral("/vaultkeeper"));
        QCOMPARE(running.size(), 1);
        ::kill(pid_t(running.first()), SIGTERM);
        if (!QTest::qWaitFor([&] { return processesOf(program + QStringLiteral("/vaultkeeper")).isEmpty(); }, 60000)) {
            ::kill(pid_t(running.first()), SIGKILL);
            QFAIL("the restarted server did not end on SIGTERM");
        }
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestSelfUpdate)
#include "tst_selfupdate.moc"
