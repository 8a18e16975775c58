#include "Signature.h"

#include "Settings.h"
#include "UpdateSettings.h"

#include <QFile>

#include <openssl/evp.h>

namespace folioman::updater {

bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    EVP_PKEY *key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                                size_t(publicKey.size()));
    if (!key)
        return false;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    bool ok = false;
    if (ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1)
        ok = EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()),
                              size_t(signature.size()),
                              reinterpret_cast<const unsigned char *>(message.constData()),
                              size_t(message.size()))
             == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

QByteArray configuredPublicKey()
{
    const QString text = win::ReadSetting(SettingsSection, PublicKeyKey, QString()).trimmed();
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return {};
    return decoded.decoded;
}

struct Sha256::Context
{
    EVP_MD_CTX *md = nullptr;
};

Sha256::Sha256() : m_ctx(new Context)
{
    m_ctx->md = EVP_MD_CTX_new();
    if (m_ctx->md)
        EVP_DigestInit_ex(m_ctx->md, EVP_sha256(), nullptr);
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_ctx->md);
    delete m_ctx;
}

void Sha256::add(const QByteArray &bytes)
{
    if (m_ctx->md)
        EVP_DigestUpdate(m_ctx->md, bytes.constData(), size_t(bytes.size()));
}

QString Sha256::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!m_ctx->md || EVP_DigestFinal_ex(m_ctx->md, digest, &size) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(size)).toHex());
}

QString sha256Hex(const QByteArray &bytes)
{
    Sha256 digest;
    digest.add(bytes);
    return digest.hex();
}

QString sha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Sha256 digest;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(1 << 16);
        if (piece.isEmpty())
            return {};
        digest.add(piece);
    }
    return digest.hex();
}

} // namespace folioman::updater
