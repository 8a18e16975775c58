#pragma once
// Ed25519 signatures and SHA-256 digests (OpenSSL). A manifest travels with a detached
// signature (the manifest's address with ".sig" after its path) made with the maker's private
// key; the public key is the setting [Update] PublicKey (32 bytes, base64).
#include <QByteArray>
#include <QString>

namespace folioman::updater {

// True when signature (64 bytes) is a valid Ed25519 signature of message under publicKey
// (32 raw bytes). Wrong sizes and keys that OpenSSL refuses answer false.
bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);

// The public key of the setting, empty when it is missing or not 32 bytes of base64.
QByteArray configuredPublicKey();

// SHA-256 of bytes, as 64 lower-case hexadecimal digits.
QString sha256Hex(const QByteArray &bytes);

// SHA-256 of a file's content, "" when it cannot be read.
QString sha256OfFile(const QString &path);

// Incremental SHA-256 for data that arrives in pieces.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;
    void add(const QByteArray &bytes);
    QString hex(); // ends the digest

private:
    struct Context;
    Context *m_ctx;
};

} // namespace folioman::updater
