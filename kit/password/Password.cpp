#include "Password.h"

#include "Error.h"

#include <crypt.h>

#include <cstring>
#include <memory>

namespace folioman::kit {

namespace {

const char *const Scheme = "$y$";

bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

// crypt_data is large (about 32 KB): keep it off the stack.
QByteArray cryptWith(const QByteArray &password, const QByteArray &setting)
{
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char *out = crypt_rn(password.constData(), setting.constData(), data.get(), sizeof(crypt_data));
    if (!out || out[0] == '*')
        return {};
    return QByteArray(out);
}

} // namespace

// crypt reads its input as a C string, so a NUL would silently end the password there and
// "908172\0junk" would match "908172": such a value is never hashed or checked.
bool containsNul(const QString &text)
{
    return text.contains(QChar(u'\0'));
}

QString hashPassword(const QString &password)
{
    if (containsNul(password))
        throw Error(QStringLiteral("密码不能包含空字符"));
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // No random bytes given: the library takes them from the system's random source.
    if (!crypt_gensalt_rn(Scheme, 0, nullptr, 0, setting, sizeof setting))
        throw Error(QStringLiteral("无法生成密码的盐值"));
    const QByteArray hash = cryptWith(password.toUtf8(), QByteArray(setting));
    if (hash.isEmpty())
        throw Error(QStringLiteral("无法计算密码的散列值"));
    return QString::fromLatin1(hash);
}

bool isPasswordHash(const QString &stored)
{
    if (!stored.startsWith(QLatin1Char('$')))
        return false;
    const int check = crypt_checksalt(stored.toLatin1().constData());
    return check == CRYPT_SALT_OK || check == CRYPT_SALT_METHOD_LEGACY;
}

PasswordCheck checkPassword(const QString &typed, const QString &stored)
{
    if (containsNul(typed) || containsNul(stored))
        return PasswordCheck::Mismatch;
    if (!isPasswordHash(stored))
        return equalInConstantTime(typed.toUtf8(), stored.toUtf8()) ? PasswordCheck::MatchRehash
                                                                   : PasswordCheck::Mismatch;
    const QByteArray storedBytes = stored.toLatin1();
    const QByteArray hash = cryptWith(typed.toUtf8(), storedBytes);
    if (hash.isEmpty() || !equalInConstantTime(hash, storedBytes))
        return PasswordCheck::Mismatch;
    return stored.startsWith(QLatin1String(Scheme)) ? PasswordCheck::Match : PasswordCheck::MatchRehash;
}

} // namespace folioman::kit
