#pragma once
// The reversible scrambling that older clients applied to remembered passwords in the
// settings file, and the hexadecimal text they were kept as. Passwords are no longer written
// this way (see PasswordVault.h); the routines read the values still found in old files.
#include <QByteArray>
#include <QString>

namespace folioman::client {

// Scrambles s in place with key; applying it twice with the same key restores s. Nothing
// happens when s or key is empty.
void ScrambleText(QByteArray &s, const QByteArray &key);

// Each byte as two upper-case hexadecimal digits.
QString BytesToHex(const QByteArray &s);
// Each pair of digits as one byte; a trailing odd digit is ignored and a pair that is not
// hexadecimal gives 0.
QByteArray HexToBytes(const QString &h);

// The scrambling key: the setting [Client] ScrambleKey, "908172" by default.
QByteArray scrambleKey();

// A remembered value of an old settings file turned back into the password.
QString unscramblePassword(const QString &hex);
// The form an old client wrote (kept for tests and for reading).
QString scramblePassword(const QString &password);

} // namespace folioman::client
