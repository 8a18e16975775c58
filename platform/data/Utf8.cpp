#include "Utf8.h"

#include <cstring>

namespace folioman::data {

qsizetype utf8ToUtf16(const char *in, qsizetype size, char16_t *out)
{
    const auto *s = reinterpret_cast<const uchar *>(in);
    const uchar *const end = s + size;
    char16_t *o = out;
    const auto continuation = [](uchar c) { return (c & 0xc0) == 0x80; };
    // QString::fromUtf8, and so every text the tree decoder reads, drops one leading byte order mark
    if (size >= 3 && s[0] == 0xef && s[1] == 0xbb && s[2] == 0xbf)
        s += 3;
    while (s < end) {
        const uchar c = *s;
        if (c < 0x80) {
            // A run of codes, numbers or Latin names: eight bytes widened at a time while they
            // last, then byte by byte up to the next sequence.
            for (; end - s >= 8; s += 8, o += 8) {
                quint64 block;
                std::memcpy(&block, s, sizeof block);
                if (block & 0x8080808080808080ULL)
                    break;
                for (int i = 0; i < 8; ++i)
                    o[i] = s[i];
            }
            while (s < end && *s < 0x80)
                *o++ = *s++;
        } else if ((c & 0xf0) == 0xe0) {
            // A run of three-byte sequences: most Chinese text.
            do {
                const uchar lead = *s;
                if (end - s < 3 || ((s[1] & 0xc0) | (s[2] & 0xc0) << 8) != 0x8080
                    || (lead == 0xe0 && s[1] < 0xa0)   // overlong
                    || (lead == 0xed && s[1] >= 0xa0)) // a surrogate
                    return -1;
                *o++ = char16_t(((lead & 0x0f) << 12) | ((s[1] & 0x3f) << 6) | (s[2] & 0x3f));
                s += 3;
            } while (s < end && (*s & 0xf0) == 0xe0);
        } else if (c < 0xc2) { // a continuation byte, or an overlong two-byte form
            return -1;
        } else if (c < 0xe0) {
            if (end - s < 2 || !continuation(s[1]))
                return -1;
            *o++ = char16_t(((c & 0x1f) << 6) | (s[1] & 0x3f));
            s += 2;
        } else if (c < 0xf5) {
            if (end - s < 4 || !continuation(s[1]) || !continuation(s[2]) || !continuation(s[3])
                || (c == 0xf0 && s[1] < 0x90)  // overlong
                || (c == 0xf4 && s[1] >= 0x90)) // beyond U+10FFFF
                return -1;
            const char32_t u = (char32_t(c & 0x07) << 18) | (char32_t(s[1] & 0x3f) << 12) | (char32_t(s[2] & 0x3f) << 6)
                               | char32_t(s[3] & 0x3f);
            *o++ = char16_t(0xd800 + ((u - 0x10000) >> 10));
            *o++ = char16_t(0xdc00 + ((u - 0x10000) & 0x3ff));
            s += 4;
        } else {
            return -1;
        }
    }
    return o - out;
}

} // namespace folioman::data
