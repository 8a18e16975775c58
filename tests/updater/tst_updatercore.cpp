// The updater's shared pieces: versions, names and destinations, the two manifest readers,
// signatures, downloads into place and the restart script run for real.
#include "TestSupport.h"
#include "UpdateTestKit.h"

#include "Download.h"
#include "Manifest.h"
#include "RestartScript.h"
#include "SafePaths.h"
#include "Signature.h"
#include "Versions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace folioman::updater;
using folioman::test::ListedFile;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestUpdaterCore : public QObject
{
    Q_OBJECT

private slots:
    void versions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("three decimals") << "1.503" << true << 1.503;
        QTest::newRow("blanks around") << " 2.5 " << true << 2.5;
        QTest::newRow("integer") << "3" << true << 3.0;
        QTest::newRow("comma is not a separator") << "1,5" << false << 0.0;
        QTest::newRow("four decimals") << "1.5034" << false << 0.0;
        QTest::newRow("negative") << "-1" << false << 0.0;
        QTest::newRow("too large") << "100001" << false << 0.0;
        QTest::newRow("text") << "1.5a" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }
    void versions()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        // A locale with a decimal comma must not change how manifests are read.
        QLocale::setDefault(QLocale(QLocale::German));
        const auto v = parseVersion(text);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(v.has_value(), valid);
        if (valid)
            QCOMPARE(*v, value);
    }

    void newerVersions_data()
    {
        QTest::addColumn<double>("candidate");
        QTest::addColumn<double>("installed");
        QTest::addColumn<bool>("newer");
        QTest::newRow("1.503 over 1.5") << 1.503 << 1.5 << true;
        QTest::newRow("same") << 1.5 << 1.5 << false;
        QTest::newRow("same in thousandths") << 1.500 << 1.5 << false;
        QTest::newRow("older") << 1.4 << 1.5 << false;
        QTest::newRow("from nothing") << 0.001 << 0.0 << true;
    }
    void newerVersions()
    {
        QFETCH(double, candidate);
        QFETCH(double, installed);
        QFETCH(bool, newer);
        QCOMPARE(isNewerVersion(candidate, installed), newer);
    }

    void destinations_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target"); // relative to the program folder, "" when refused
        QTest::newRow("program folder") << "ApplicationFolder" << "a.txt" << "a.txt";
        QTest::newRow("empty destination") << "" << "a.txt" << "a.txt";
        QTest::newRow("subfolder") << "sub" << "a.txt" << "sub/a.txt";
        QTest::newRow("backslashes") << "sub\\deeper\\" << "a.txt" << "sub/deeper/a.txt";
        QTest::newRow("ApplicationFolder with backslash is a subfolder") << "ApplicationFolder\\" << "a"
                                                                         << "ApplicationFolder/a";
        QTest::newRow("name climbing up") << "ApplicationFolder" << "../a.txt" << "";
        QTest::newRow("name with backslash") << "ApplicationFolder" << "..\\a.txt" << "";
        QTest::newRow("name with a folder") << "ApplicationFolder" << "sub/a.txt" << "";
        QTest::newRow("dot dot name") << "ApplicationFolder" << ".." << "";
        QTest::newRow("control character") << "ApplicationFolder" << "a\nb" << "";
        QTest::newRow("destination climbing up") << "../out" << "a.txt" << "";
        QTest::newRow("destination climbing inside") << "sub\\..\\..\\out" << "a.txt" << "";
        QTest::newRow("absolute destination") << "/etc" << "passwd" << "";
        QTest::newRow("drive letter") << "C:\\Windows" << "a.txt" << "";
    }
    void destinations()
    {
        QFETCH(QString, destination);
        QFETCH(QString, name);
        QFETCH(QString, target);
        const QString root = QStringLiteral("/opt/folioman");
        const QString got = installTarget(root, destination, name);
        QCOMPARE(got, target.isEmpty() ? QString() : root + u'/' + target);
    }

    void engineReaderTakesTheFullStructure()
    {
        const QByteArray xml = folioman::test::makeManifest(
            QStringLiteral("1.503"),
            {{QStringLiteral("a.txt"), QStringLiteral("sub"), QStringLiteral("no"), "A", {}},
             {QStringLiteral("b.bin"), QStringLiteral("ApplicationFolder"), QStringLiteral("yes"), "B", {}},
             {QStringLiteral("c.txt"), QStringLiteral("ApplicationFolder"), QStringLiteral("Yes"), "C", {}}},
            QStringLiteral("http://h/files/"));
        Manifest m;
        QString detail;
        QVERIFY2(readEngineManifest(xml, m, detail), qPrintable(detail));
        QCOMPARE(m.versionText, QStringLiteral("1.503"));
        QCOMPARE(*m.version, 1.503);
        QCOMPARE(m.changeLog, QStringList{QStringLiteral("修正")});
        QCOMPARE(m.files.size(), 2); // "Yes" is neither "yes" nor "no"
        QCOMPARE(m.plainFiles().at(0).name, QStringLiteral("a.txt"));
        QCOMPARE(m.plainFiles().at(0).destination, QStringLiteral("sub"));
        QCOMPARE(m.plainFiles().at(0).sha256, sha256Hex("A"));
        QCOMPARE(m.restartFiles().at(0).name, QStringLiteral("b.bin"));
        QCOMPARE(m.webFileUrl, QStringLiteral("http://h/files/"));
    }

    void engineReaderNamesWhatIsMissing_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("part");
        const QByteArray good = folioman::test::makeManifest(QStringLiteral("1.5"), {}, QStringLiteral("u"));
        QByteArray noAuthor = good;
        noAuthor.replace("<Author>maker</Author>", "");
        QByteArray noProlog = good.mid(good.indexOf('\n') + 1);
        QByteArray badVersion = good;
        badVersion.replace("<Version>1.5</Version>", "<Version>1,5</Version>");
        QByteArray noInstructions = good;
        noInstructions.replace("Instructions", "Instruction");
        QTest::newRow("author") << noAuthor << "Author";
        QTest::newRow("prolog") << noProlog << "(  XML Head Section)";
        QTest::newRow("version") << badVersion << "Version";
        QTest::newRow("instructions") << noInstructions << "Instructions section";
    }
    void engineReaderNamesWhatIsMissing()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, part);
        Manifest m;
        QString detail;
        QVERIFY(!readEngineManifest(xml, m, detail));
        QCOMPARE(detail, ManifestErrorPrefix + part);
    }

    void engineReaderRefusesBrokenXml()
    {
        Manifest m;
        QString detail;
        QVERIFY(!readEngineManifest("<?xml version=\"1.0\"?><Updates><Details>", m, detail));
        QVERIFY(!detail.isEmpty());
        QVERIFY(!readEngineManifest(QByteArray("\x00\xff garbage", 10), m, detail));
    }

    void terminateBeforeNameJoinsWithoutName()
    {
        QByteArray xml = folioman::test::makeManifest(QStringLiteral("1"), {{QStringLiteral("x"), {}, QStringLiteral("no"), "X", {}}},
                                                      QStringLiteral("u"));
        xml.replace("<File Name=\"x\" Destination=\"\" Terminate=\"no\"", "<File Terminate=\"no\" Name=\"x\" Destination=\"\"");
        Manifest m;
        QString detail;
        QVERIFY(readEngineManifest(xml, m, detail));
        QCOMPARE(m.files.size(), 1);
        QCOMPARE(m.files.at(0).name, QString());
    }

    void serverReader()
    {
        const QByteArray xml = "<Updates><Version>2.1</Version><WebFileUrl>http://h/f/</WebFileUrl>"
                               "<File Name=\"a\" Destination=\"ApplicationFolder\" Terminate=\"no\" SHA256=\"AB\"/>"
                               "<x><File Name=\"vaultkeeper\" Terminate=\"YES\"/></x></Updates>";
        Manifest m;
        QVERIFY(readServerManifest(xml, m));
        QCOMPARE(*m.version, 2.1);
        QCOMPARE(m.webFileUrl, QStringLiteral("http://h/f/"));
        QCOMPARE(m.files.size(), 2);
        QVERIFY(!m.files.at(0).restart);
        QCOMPARE(m.files.at(0).sha256, QStringLiteral("ab"));
        QVERIFY(m.files.at(1).restart);
        QVERIFY(!readServerManifest("<Updates><Version>2.1</Version></Updates>", m));
        QVERIFY(!readServerManifest("<Updates><Version>x</Version><WebFileUrl>u</WebFileUrl></Updates>", m));
    }

    // Mutated manifests (bytes flipped, cut, repeated) never crash a reader; whatever a reader
    // accepts still has a version in range.
    void readersSurviveMutatedManifests()
    {
        const QByteArray good = folioman::test::makeManifest(
            QStringLiteral("1.5"), {{QStringLiteral("a.txt"), QStringLiteral("sub"), QStringLiteral("yes"), "A", {}}},
            QStringLiteral("http://h/"));
        Manifest m;
        QString detail;
        QVERIFY(readEngineManifest(good, m, detail));
        QVERIFY(readServerManifest(good, m));
        QRandomGenerator random(20261227);
        int refused = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = good;
            const int edits = 1 + int(random.bounded(4));
            for (int e = 0; e < edits; ++e) {
                const int at = int(random.bounded(bytes.size()));
                switch (random.bounded(3)) {
                case 0: bytes[at] = char(random.bounded(256)); break;
                case 1: bytes.truncate(at); break;
                default: bytes.insert(at, bytes.mid(at, int(random.bounded(40)))); break;
                }
                if (bytes.isEmpty())
                    break;
            }
            const bool engine = readEngineManifest(bytes, m, detail);
            if (engine)
                QVERIFY(m.version && *m.version >= 0 && *m.version <= 100000);
            else
                ++refused;
            if (readServerManifest(bytes, m))
                QVERIFY(m.version && !m.webFileUrl.isEmpty());
        }
        QVERIFY(refused > 100);
    }

    void signatures()
    {
        folioman::test::TestSigner signer, other;
        const QByteArray message = "<Updates/>";
        const QByteArray signature = signer.sign(message);
        QVERIFY(verifyEd25519(signer.publicKey(), message, signature));
        QVERIFY(!verifyEd25519(signer.publicKey(), message + ' ', signature));
        QVERIFY(!verifyEd25519(other.publicKey(), message, signature));
        QVERIFY(!verifyEd25519(signer.publicKey(), message, signature.left(63)));
        QVERIFY(!verifyEd25519(QByteArray(31, 'k'), message, signature));
        QCOMPARE(sha256Hex("abc"), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }

    void addresses()
    {
        QCOMPARE(encodeAddress(QStringLiteral("http://h/a b#c[1]+%.txt?x=1")),
                 QByteArray("http://h/a%20b%23c%5B1%5D%2B%25.txt?x=1"));
        QCOMPARE(encodeAddress(QStringLiteral("http://h/档")), QByteArray("http://h/%E6%A1%A3"));
        QCOMPARE(signatureAddress(QStringLiteral("http://h/dllfile.xml?")), QStringLiteral("http://h/dllfile.xml.sig?"));
        QCOMPARE(signatureAddress(QStringLiteral("http://h/list.xml?time=1")), QStringLiteral("http://h/list.xml.sig?time=1"));
        QCOMPARE(signatureAddress(QStringLiteral("http://h/a.xml")), QStringLiteral("http://h/a.xml.sig"));
    }

    void downloadLandsOnlyWhenCompleteAndMatching()
    {
        folioman::test::UpdateHttpServer server;
        const QByteArray body(200000, 'z');
        server.put(QStringLiteral("/f/big.bin"), body);
        server.put(QStringLiteral("/f/cut.bin"), body);
        server.cutAfter(QStringLiteral("/f/cut.bin"), 1000);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("big.bin"));
        writeFile(target, "old");
        Fetcher fetcher;
        // Cut in the middle: the old file stays and no part is left behind.
        FetchResult got = fetcher.fetchToFile(server.base() + QStringLiteral("/f/cut.bin"), target + QStringLiteral(".part"));
        QVERIFY(!got.ok);
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
        QCOMPARE(fileBytes(target), QByteArray("old"));
        // Complete but not what the manifest names: refused, the old file stays.
        got = fetcher.fetchToFile(server.base() + QStringLiteral("/f/big.bin"), target + QStringLiteral(".part"));
        QVERIFY(got.ok);
        QString error;
        QVERIFY(!commitDownload(target + QStringLiteral(".part"), target, sha256Hex("other"), error));
        QCOMPARE(error, verificationFailedText(QStringLiteral("big.bin")));
        QCOMPARE(fileBytes(target), QByteArray("old"));
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
        // Complete and matching: renamed into place.
        got = fetcher.fetchToFile(server.base() + QStringLiteral("/f/big.bin"), target + QStringLiteral(".part"));
        QVERIFY(commitDownload(target + QStringLiteral(".part"), target, sha256Hex(body), error));
        QCOMPARE(fileBytes(target), body);
        // Missing files and foreign schemes fail.
        QVERIFY(!fetcher.fetchBytes(server.base() + QStringLiteral("/f/none")).ok);
        QVERIFY(!fetcher.fetchBytes(QStringLiteral("file:///etc/passwd")).ok);
    }

    void signedManifestFetch()
    {
        folioman::test::UpdateHttpServer server;
        folioman::test::TestSigner signer, other;
        const QByteArray xml = "<Updates/>";
        server.put(QStringLiteral("/good.xml"), xml);
        server.put(QStringLiteral("/good.xml.sig"), signer.sign(xml));
        server.put(QStringLiteral("/unsigned.xml"), xml);
        server.put(QStringLiteral("/tampered.xml"), xml + "<x/>");
        server.put(QStringLiteral("/tampered.xml.sig"), signer.sign(xml));
        Fetcher fetcher;
        FetchResult r = fetchSignedManifest(fetcher, server.base() + QStringLiteral("/good.xml?time=1"), signer.publicKey());
        QVERIFY(r.ok);
        QCOMPARE(r.data, xml);
        QCOMPARE(server.requests().last(), QStringLiteral("/good.xml.sig?time=1"));
        r = fetchSignedManifest(fetcher, server.base() + QStringLiteral("/good.xml"), other.publicKey());
        QVERIFY(!r.ok);
        QCOMPARE(r.error, UnsignedManifestText);
        QVERIFY(r.data.isEmpty());
        QCOMPARE(fetchSignedManifest(fetcher, server.base() + QStringLiteral("/unsigned.xml"), signer.publicKey()).error,
                 UnsignedManifestText);
        QCOMPARE(fetchSignedManifest(fetcher, server.base() + QStringLiteral("/tampered.xml"), signer.publicKey()).error,
                 UnsignedManifestText);
        QCOMPARE(fetchSignedManifest(fetcher, server.base() + QStringLiteral("/good.xml"), QByteArray()).error,
                 NoPublicKeyText);
    }

    // The script waits for the old process, swaps the files in, records the version, starts
    // the program and removes itself and the updates folder; paths with quotes, blanks and
    // shell syntax stay paths.
    void restartScriptSwapsAfterTheProcessEnds()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("it's $(touch pwned) `x` \"prog\""));
        const QString updates = root + QStringLiteral("/Updates");
        writeFile(root + QStringLiteral("/a.txt"), "old a");
        writeFile(updates + QStringLiteral("/a.txt"), "new a");
        writeFile(updates + QStringLiteral("/b.txt"), "new b");
        const QString marker = root + QStringLiteral("/started");
        const QString program = root + QStringLiteral("/program.sh");
        writeFile(program, QStringLiteral("#!/bin/sh\necho started > %1\n").arg(shellQuote(marker)).toUtf8());
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcess old;
        old.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(old.waitForStarted());
        RestartPlan plan;
        plan.waitForPid = old.processId();
        plan.swaps = {{updates + QStringLiteral("/a.txt"), root + QStringLiteral("/a.txt")},
                      {updates + QStringLiteral("/b.txt"), root + QStringLiteral("/sub dir/b.txt")}};
        plan.versionFile = root + QStringLiteral("/version");
        plan.versionText = QStringLiteral("2.5");
        plan.removeFolder = updates;
        plan.startProgram = program;
        plan.scriptPath = root + QStringLiteral("/update.sh");
        startRestartScript(plan);
        QTest::qWait(700);
        QCOMPARE(fileBytes(root + QStringLiteral("/a.txt")), QByteArray("old a")); // still waiting
        QVERIFY(QFile::exists(plan.scriptPath));
        old.kill();
        old.waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
        QCOMPARE(fileBytes(root + QStringLiteral("/a.txt")), QByteArray("new a"));
        QCOMPARE(fileBytes(root + QStringLiteral("/sub dir/b.txt")), QByteArray("new b"));
        QCOMPARE(fileBytes(plan.versionFile), QByteArray("2.5\n"));
        QTRY_VERIFY(!QFile::exists(plan.scriptPath));
        QVERIFY(!QFileInfo::exists(updates));
        QVERIFY(!QFile::exists(root + QStringLiteral("/a.txt.update-old")));
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    }

    // A file that cannot be placed puts back every file already swapped; nothing restarts.
    void restartScriptPutsTheOldFilesBack()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        writeFile(root + QStringLiteral("/a.txt"), "old a");
        writeFile(root + QStringLiteral("/blocker"), "a file where a folder is needed");
        writeFile(root + QStringLiteral("/Updates/a.txt"), "new a");
        writeFile(root + QStringLiteral("/Updates/b.txt"), "new b");
        RestartPlan plan;
        plan.swaps = {{root + QStringLiteral("/Updates/a.txt"), root + QStringLiteral("/a.txt")},
                      {root + QStringLiteral("/Updates/b.txt"), root + QStringLiteral("/blocker/b.txt")}};
        plan.versionFile = root + QStringLiteral("/version");
        plan.versionText = QStringLiteral("2");
        plan.startProgram = root + QStringLiteral("/never");
        plan.scriptPath = root + QStringLiteral("/update.sh");
        QFile script(plan.scriptPath);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(restartScriptText(plan).toUtf8());
        script.close();
        QProcess sh;
        sh.start(QStringLiteral("/bin/sh"), {plan.scriptPath});
        QVERIFY(sh.waitForFinished(10000));
        QCOMPARE(sh.exitCode(), 1);
        QCOMPARE(fileBytes(root + QStringLiteral("/a.txt")), QByteArray("old a"));
        QVERIFY(!QFile::exists(root + QStringLiteral("/a.txt.update-new")));
        QVERIFY(!QFile::exists(plan.versionFile));
        QVERIFY(!QFile::exists(plan.scriptPath));
    }

    // An old process that does not end is waited for only so long; then nothing is touched.
    void restartScriptGivesUpAfterItsTime()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        writeFile(root + QStringLiteral("/a.txt"), "old a");
        writeFile(root + QStringLiteral("/Updates/a.txt"), "new a");
        RestartPlan plan;
        plan.waitForPid = QCoreApplication::applicationPid();
        plan.waitSeconds = 1;
        plan.swaps = {{root + QStringLiteral("/Updates/a.txt"), root + QStringLiteral("/a.txt")}};
        plan.scriptPath = root + QStringLiteral("/update.sh");
        QFile script(plan.scriptPath);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(restartScriptText(plan).toUtf8());
        script.close();
        QProcess sh;
        sh.start(QStringLiteral("/bin/sh"), {plan.scriptPath});
        QVERIFY(sh.waitForFinished(10000));
        QCOMPARE(sh.exitCode(), 1);
        QCOMPARE(fileBytes(root + QStringLiteral("/a.txt")), QByteArray("old a"));
        QVERIFY(!QFile::exists(plan.scriptPath));
    }
};

FOLIOMAN_TEST_MAIN(TestUpdaterCore)
#include "tst_updatercore.moc"
