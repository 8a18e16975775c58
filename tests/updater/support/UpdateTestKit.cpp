#include "UpdateTestKit.h"

#include "IniFile.h"
#include "Signature.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QTcpSocket>
#include <QTimer>

#include <openssl/evp.h>

namespace folioman::test {

UpdateHttpServer::UpdateHttpServer() : m_server(new QTcpServer(this))
{
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("cannot listen on 127.0.0.1");
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            auto *buffer = new QByteArray;
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                if (buffer->contains("\r\n\r\n") && !socket->property("answered").toBool()) {
                    socket->setProperty("answered", true);
                    answer(socket, *buffer);
                }
            });
            connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                delete buffer;
                socket->deleteLater();
            });
        }
    });
}

UpdateHttpServer::~UpdateHttpServer() = default;

QString UpdateHttpServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
}

void UpdateHttpServer::put(const QString &path, const QByteArray &body)
{
    m_files.insert(path, body);
}

void UpdateHttpServer::remove(const QString &path)
{
    m_files.remove(path);
}

void UpdateHttpServer::cutAfter(const QString &path, qint64 bytes)
{
    m_cut.insert(path, bytes);
}

void UpdateHttpServer::delay(const QString &path, int ms)
{
    m_delay.insert(path, ms);
}

int UpdateHttpServer::count(const QString &path) const
{
    int n = 0;
    for (const QString &r : m_requests)
        if (r.section(u'?', 0, 0) == path)
            ++n;
    return n;
}

void UpdateHttpServer::answer(QTcpSocket *socket, const QByteArray &request)
{
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString target = QString::fromUtf8(QByteArray::fromPercentEncoding(words.value(1)));
    m_requests.append(target);
    const QString path = target.section(u'?', 0, 0);
    auto send = [this, socket, path] {
        const auto found = m_files.constFind(path);
        if (found == m_files.constEnd()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const QByteArray &body = *found;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n");
        if (m_cut.contains(path)) {
            socket->write(body.left(m_cut.value(path)));
            socket->flush();
            socket->abort(); // the peer sees the connection end before the announced length
            return;
        }
        socket->write(body);
        socket->disconnectFromHost();
    };
    const int wait = m_delay.value(path, 0);
    if (wait > 0)
        QTimer::singleShot(wait, socket, send);
    else
        send();
}

TestSigner::TestSigner() : m_key(nullptr)
{
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY *key = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &key) != 1)
        qFatal("cannot make an Ed25519 key");
    EVP_PKEY_CTX_free(ctx);
    m_key = key;
}

TestSigner::~TestSigner()
{
    EVP_PKEY_free(static_cast<EVP_PKEY *>(m_key));
}

QByteArray TestSigner::sign(const QByteArray &message) const
{
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    size_t size = 64;
    if (EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, static_cast<EVP_PKEY *>(m_key)) != 1
        || EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &size,
                          reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
               != 1)
        qFatal("cannot sign");
    EVP_MD_CTX_free(ctx);
    return signature;
}

QByteArray TestSigner::publicKey() const
{
    QByteArray key(32, '\0');
    size_t size = 32;
    EVP_PKEY_get_raw_public_key(static_cast<EVP_PKEY *>(m_key), reinterpret_cast<unsigned char *>(key.data()), &size);
    return key;
}

QString TestSigner::publicKeyBase64() const
{
    return QString::fromLatin1(publicKey().toBase64());
}

QByteArray makeManifest(const QString &version, const QList<ListedFile> &files, const QString &webFileUrl)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Updates>\n <Details>\n"
                     "  <ApplicationName>folioman</ApplicationName>\n  <Author>maker</Author>\n"
                     "  <Company>maker</Company>\n  <Version>"
                     + version.toUtf8() + "</Version>\n </Details>\n <ChangeLog>\n  <Info Text=\"  修正\"/>\n"
                     " </ChangeLog>\n <Instructions>\n";
    for (const ListedFile &f : files) {
        const QString digest = f.sha256.isEmpty() ? updater::sha256Hex(f.content) : f.sha256;
        xml += "  <File Name=\"" + f.name.toHtmlEscaped().toUtf8() + "\" Destination=\""
               + f.destination.toHtmlEscaped().toUtf8() + "\" Terminate=\"" + f.terminate.toUtf8() + "\" SHA256=\""
               + digest.toUtf8() + "\"/>\n";
    }
    xml += " </Instructions>\n <WebFileUrl>" + webFileUrl.toHtmlEscaped().toUtf8() + "</WebFileUrl>\n</Updates>\n";
    return xml;
}

void publish(UpdateHttpServer &server, const TestSigner &signer, const QString &path, const QByteArray &manifest)
{
    server.put(path, manifest);
    server.put(path + QStringLiteral(".sig"), signer.sign(manifest));
}

void publishFiles(UpdateHttpServer &server, const QString &filesPath, const QList<ListedFile> &files)
{
    for (const ListedFile &f : files)
        server.put(filesPath + u'/' + f.name, f.content);
}

void writeUpdateSettings(const QString &home, const QString &baseUrl, const QString &serverManifestUrl,
                         const QString &publicKeyBase64)
{
    QDir().mkpath(home);
    win::TIniFile ini(QDir(home).filePath(QStringLiteral("settings.ini")));
    ini.WriteString(QStringLiteral("Update"), QStringLiteral("BaseUrl"), baseUrl);
    ini.WriteString(QStringLiteral("Update"), QStringLiteral("ServerManifestUrl"), serverManifestUrl);
    ini.WriteString(QStringLiteral("Update"), QStringLiteral("PublicKey"), publicKeyBase64);
}

void photographScreenIfAsked()
{
    const QString shot = qEnvironmentVariable("FOLIOMAN_SCREENSHOT");
    if (shot.isEmpty())
        return;
    QTest::qWait(250); // let the window paint what it was just told
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
}

} // namespace folioman::test
