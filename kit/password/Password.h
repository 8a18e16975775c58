#pragma once
// Stored passwords: a salted yescrypt hash ("$y$..."), never the text itself. Values written
// before hashing was introduced still match once, by equality, and are then to be replaced.
#include <QString>

namespace folioman::kit {

enum class PasswordCheck {
    Mismatch,
    Match,
    MatchRehash, // matched, but the stored value is plain text or a weaker hash: store hashPassword(typed)
};

// Whether text holds a NUL character. Passwords and account names holding one are refused
// wherever they are checked: the C layers below would see only the part before it.
bool containsNul(const QString &text);

// A new salted hash of password. Throws Error when the system cannot produce one or when the
// password holds a NUL.
QString hashPassword(const QString &password);

// Whether stored is in the text form of a hash (scheme and salt recorded in it).
bool isPasswordHash(const QString &stored);

// Compares a typed password with the stored value of an account, the whole of both: a value
// holding a NUL never matches.
PasswordCheck checkPassword(const QString &typed, const QString &stored);

} // namespace folioman::kit
