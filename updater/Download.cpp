#include "Download.h"

#include "Signature.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace folioman::updater {

namespace {

// Runs the request and hands every arriving piece to sink; answers the result without data.
FetchResult run(const QString &address, const std::function<bool(const QByteArray &)> &sink,
                const std::function<void(qint64, qint64)> &progress, int timeoutMs)
{
    FetchResult result;
    const QUrl url = QUrl::fromEncoded(encodeAddress(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        result.error = QStringLiteral("不是可以下载的地址: %1").arg(address);
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    Sha256 digest;
    bool sinkFailed = false;
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray piece = reply->readAll();
        result.size += piece.size();
        digest.add(piece);
        if (!sinkFailed && !sink(piece)) {
            sinkFailed = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (progress)
            progress(received, total);
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray rest = reply->readAll();
    if (!rest.isEmpty() && !sinkFailed) {
        result.size += rest.size();
        digest.add(rest);
        sinkFailed = !sink(rest);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (sinkFailed)
        result.error = QStringLiteral("下载的内容无法保存: %1").arg(address);
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    else if (status != 200)
        result.error = QStringLiteral("服务器回答 %1: %2").arg(status).arg(address);
    else if (length.isValid() && length.toLongLong() != result.size)
        result.error = QStringLiteral("下载不完整: %1").arg(address);
    else
        result.ok = true;
    result.sha256 = digest.hex();
    return result;
}

} // namespace

FetchResult Fetcher::fetchBytes(const QString &address, qint64 limit)
{
    QByteArray data;
    FetchResult result = run(address, [&](const QByteArray &piece) {
        if (data.size() + piece.size() > limit)
            return false;
        data += piece;
        return true;
    }, progress, timeoutMs);
    if (result.ok)
        result.data = data;
    return result;
}

FetchResult Fetcher::fetchToFile(const QString &address, const QString &partPath)
{
    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        FetchResult failed;
        failed.error = QStringLiteral("无法建立文件 %1: %2").arg(partPath, part.errorString());
        return failed;
    }
    FetchResult result = run(address, [&](const QByteArray &piece) {
        return part.write(piece) == piece.size();
    }, progress, timeoutMs);
    if (!part.flush() && result.ok) {
        result.ok = false;
        result.error = part.errorString();
    }
    part.close();
    if (!result.ok)
        QFile::remove(partPath);
    return result;
}

QByteArray encodeAddress(const QString &address)
{
    static const QByteArray special("*# %<>+[]");
    QByteArray out;
    for (const char ch : address.toUtf8()) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b >= 0x7F || special.contains(ch))
            out += '%' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        else
            out += ch;
    }
    return out;
}

QString addressPath(const QString &address)
{
    const qsizetype q = address.indexOf(u'?');
    return q < 0 ? address : address.left(q);
}

QString signatureAddress(const QString &address)
{
    const qsizetype q = address.indexOf(u'?');
    if (q < 0)
        return address + QStringLiteral(".sig");
    return address.left(q) + QStringLiteral(".sig") + address.mid(q);
}

bool commitDownload(const QString &partPath, const QString &target, const QString &expectedSha256, QString &error)
{
    const QString digest = sha256OfFile(partPath);
    if (expectedSha256.isEmpty() || digest.isEmpty() || digest != expectedSha256.toLower()) {
        QFile::remove(partPath);
        error = verificationFailedText(QFileInfo(target).fileName());
        return false;
    }
    // rename(2) replaces the target in one step; QFile::rename would refuse an existing one.
    if (::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(target).constData()) != 0) {
        error = QStringLiteral("无法替换文件 %1: %2").arg(target, QString::fromLocal8Bit(strerror(errno)));
        QFile::remove(partPath);
        return false;
    }
    return true;
}

QString verificationFailedText(const QString &name)
{
    return QStringLiteral("下载的文件与签名的升级信息不符,已拒绝: %1").arg(name);
}

} // namespace folioman::updater

namespace folioman::updater {

FetchResult fetchSignedManifest(Fetcher &fetcher, const QString &requestAddress, const QByteArray &publicKey)
{
    FetchResult manifest = fetcher.fetchBytes(requestAddress);
    if (!manifest.ok)
        return manifest;
    FetchResult signature = fetcher.fetchBytes(signatureAddress(requestAddress), 1024);
    manifest.ok = false;
    if (publicKey.isEmpty())
        manifest.error = NoPublicKeyText;
    else if (!signature.ok || !verifyEd25519(publicKey, manifest.data, signature.data))
        manifest.error = UnsignedManifestText;
    else
        manifest.ok = true;
    if (!manifest.ok)
        manifest.data.clear();
    return manifest;
}

} // namespace folioman::updater
