#pragma once
// Code page 936 (GBK) conversion through iconv.
#include <QByteArray>
#include <QString>

namespace folioman::win {

// Text to GBK bytes; a character that GBK cannot hold becomes '?'. ok (when given) is set to
// false when such a character was met.
QByteArray toGbk(const QString &text, bool *ok = nullptr);

// GBK bytes to text; bytes that are not GBK become U+FFFD.
QString fromGbk(const QByteArray &bytes);

// Number of bytes the text takes in GBK (a character outside GBK counts as one '?').
int gbkLength(const QString &text);

// The GBK bytes of the longest prefix of text that fits in maxBytes without splitting a
// character.
QByteArray gbkLeft(const QString &text, int maxBytes);

// True when the bytes are valid UTF-8.
bool isValidUtf8(const QByteArray &bytes);

} // namespace folioman::win
