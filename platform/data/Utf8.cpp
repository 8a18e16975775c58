#include "Utf8.h"

#include <cstring>

namespace folioman::data {

bool isUtf8(const char *in, qsizetype size)
{
    const auto *p = reinterpret_cast<const uchar *>(in);
    const uchar *const end = p + size;
    while (p < end) {
        // Plain ASCII, eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == end)
            break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // The ranges of well-formed sequences by their lead byte: C2..DF one continuation
        // byte; E0 A0..BF, ED 80..9F (no surrogates), other E1..EF 80..BF, then one more;
        // F0 90..BF, F4 80..8F (nothing above U+10FFFF), F1..F3 80..BF, then two more.
        // Sequences back to back (a run of Chinese text) are taken in one loop.
        const auto tail = [](uchar c) { return (c & 0xc0) == 0x80; };
        do {
            // The most common: a run of U+1000..U+FFFF but for the surrogates (Chinese text),
            // lead E1..EC or EE..EF and two continuation bytes.
            while (end - p >= 3 && unsigned(*p) - 0xe1u <= 0x0eu && *p != 0xed) {
                if ((unsigned(p[1] ^ 0x80) | unsigned(p[2] ^ 0x80)) > 0x3f)
                    return false;
                p += 3;
            }
            if (p == end || *p < 0x80)
                break;
            const uchar b = *p;
            if (b < 0xc2) {
                return false;
            } else if (b < 0xe0) {
                if (end - p < 2 || !tail(p[1]))
                    return false;
                p += 2;
            } else if (b < 0xf0) {
                const uchar lo = b == 0xe0 ? 0xa0 : 0x80, hi = b == 0xed ? 0x9f : 0xbf;
                if (end - p < 3 || p[1] < lo || p[1] > hi || !tail(p[2]))
                    return false;
                p += 3;
            } else if (b < 0xf5) {
                const uchar lo = b == 0xf0 ? 0x90 : 0x80, hi = b == 0xf4 ? 0x8f : 0xbf;
                if (end - p < 4 || p[1] < lo || p[1] > hi || !tail(p[2]) || !tail(p[3]))
                    return false;
                p += 4;
            } else {
                return false;
            }
        } while (p < end && *p >= 0x80);
    }
    return true;
}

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
