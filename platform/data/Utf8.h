#pragma once
// UTF-8 off the wire straight into UTF-16, without a QString in between, and the check of it.
#include <QtGlobal>

namespace folioman::data {

// Converts `size` bytes of UTF-8 into `out`, which has room for `size` units (never more are
// needed); answers the units written, or -1 when the bytes are not well-formed UTF-8 (a stray
// or missing continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
// As QString::fromUtf8, a byte order mark at the very start is dropped and noncharacters kept.
qsizetype utf8ToUtf16(const char *in, qsizetype size, char16_t *out);
// Whether `size` bytes are well-formed UTF-8 by the same rules (a byte order mark is well-formed):
// what a writer checks before it passes text on as it came.
bool isUtf8(const char *in, qsizetype size);

} // namespace folioman::data
