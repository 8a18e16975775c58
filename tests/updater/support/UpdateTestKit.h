#pragma once
// What the updater's tests need around the real code: a small HTTP server on 127.0.0.1 that
// serves manifests and files (and can cut a transfer short), a signing key made for the test
// run, and manifests written with the digests of the files they list.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace folioman::test {

class UpdateHttpServer : public QObject
{
    Q_OBJECT
public:
    UpdateHttpServer();
    ~UpdateHttpServer() override;

    QString base() const; // "http://127.0.0.1:<port>"
    void put(const QString &path, const QByteArray &body);
    void remove(const QString &path);
    // The transfer of path stops after bytes bytes although the full length was announced.
    void cutAfter(const QString &path, qint64 bytes);
    // The answer of path waits this long before it starts (keeps a run busy).
    void delay(const QString &path, int ms);
    QStringList requests() const { return m_requests; } // paths asked for, with their queries
    int count(const QString &path) const;               // requests of path (query ignored)

private:
    void answer(QTcpSocket *socket, const QByteArray &request);

    QTcpServer *m_server;
    QHash<QString, QByteArray> m_files;
    QHash<QString, qint64> m_cut;
    QHash<QString, int> m_delay;
    QStringList m_requests;
};

// An Ed25519 key pair made for this test run.
class TestSigner
{
public:
    TestSigner();
    ~TestSigner();
    TestSigner(const TestSigner &) = delete;
    TestSigner &operator=(const TestSigner &) = delete;
    QByteArray sign(const QByteArray &message) const;
    QByteArray publicKey() const;       // 32 raw bytes
    QString publicKeyBase64() const;

private:
    void *m_key; // EVP_PKEY
};

struct ListedFile
{
    QString name;
    QString destination = QStringLiteral("ApplicationFolder");
    QString terminate = QStringLiteral("no");
    QByteArray content; // its digest goes into the manifest
    QString sha256;     // when set, written instead of the digest of content
};

// A manifest in the engine's full structure.
QByteArray makeManifest(const QString &version, const QList<ListedFile> &files, const QString &webFileUrl);

// Serves the manifest at path with its signature at path + ".sig", and every listed file's
// content below filesPath.
void publish(UpdateHttpServer &server, const TestSigner &signer, const QString &path, const QByteArray &manifest);
void publishFiles(UpdateHttpServer &server, const QString &filesPath, const QList<ListedFile> &files);

// Writes settings.ini of the state folder home with the update settings.
void writeUpdateSettings(const QString &home, const QString &baseUrl, const QString &serverManifestUrl,
                         const QString &publicKeyBase64);

// When FOLIOMAN_SCREENSHOT names a file, photographs the whole screen into it (what
// scripts/screenshots/updater-window.sh asks for under Xvfb).
void photographScreenIfAsked();

} // namespace folioman::test
