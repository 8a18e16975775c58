#pragma once
// Downloads over HTTP(S) with Qt Network, waited for on the calling (window) thread while its
// events go on. A file download lands in "<target>.part"; the caller renames it into place
// only after the file is complete and its digest matches (commitDownload).
#include <QByteArray>
#include <QString>

#include <functional>

namespace folioman::updater {

struct FetchResult
{
    bool ok = false;
    QString error;   // why it failed
    QByteArray data; // fetchBytes only
    QString sha256;  // of what arrived
    qint64 size = 0;
};

class Fetcher
{
public:
    std::function<void(qint64 received, qint64 total)> progress; // total -1 when unknown
    int timeoutMs = 30000; // without a byte for this long the transfer fails

    // Fetches address into memory; more than limit bytes fail the fetch.
    FetchResult fetchBytes(const QString &address, qint64 limit = 4 * 1024 * 1024);
    // Fetches address into partPath (replaced), hashing it on the way.
    FetchResult fetchToFile(const QString &address, const QString &partPath);
};

// An address as the server is asked for it: the text in UTF-8 with control characters, bytes
// above 127 and the characters * # blank % < > + [ ] written as %XX.
QByteArray encodeAddress(const QString &address);

// The address of the detached signature of address: ".sig" after its path, the query kept.
QString signatureAddress(const QString &address);

// The address up to its "?" (the part that names the file).
QString addressPath(const QString &address);

// Renames partPath to target when its SHA-256 is expectedSha256 (the old target, if any, is
// replaced in one step); otherwise removes partPath. Answers false with error set on failure.
bool commitDownload(const QString &partPath, const QString &target, const QString &expectedSha256, QString &error);

// The text of a refused download or digest.
QString verificationFailedText(const QString &name);

} // namespace folioman::updater

namespace folioman::updater {

// Fetches the manifest at requestAddress and its detached signature and answers the manifest's
// bytes only when the signature verifies under publicKey; otherwise ok is false and error says
// why (unreachable, unsigned, tampered, no key configured).
FetchResult fetchSignedManifest(Fetcher &fetcher, const QString &requestAddress, const QByteArray &publicKey);

inline const QString UnsignedManifestText = QStringLiteral("升级信息没有有效的签名,已取消更新");
inline const QString NoPublicKeyText = QStringLiteral("没有设置验证升级的公钥 ([Update] PublicKey),已取消更新");

} // namespace folioman::updater
