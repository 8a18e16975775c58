#include "mysql_udf.h"

#include <new>

namespace folioman::udf {

my_bool refuse(char *message, const char *text)
{
    std::strncpy(message, text, MYSQL_ERRMSG_SIZE - 1);
    message[MYSQL_ERRMSG_SIZE - 1] = '\0';
    return 1;
}

std::string &workText(UDF_INIT *initid)
{
    if (!initid->ptr)
        initid->ptr = reinterpret_cast<char *>(new std::string);
    return *reinterpret_cast<std::string *>(initid->ptr);
}

void releaseWorkText(UDF_INIT *initid)
{
    delete reinterpret_cast<std::string *>(initid->ptr);
    initid->ptr = nullptr;
}

char *returnText(UDF_INIT *initid, std::string_view text, char *result, unsigned long *length,
                 char *error)
{
    *length = static_cast<unsigned long>(text.size());
    if (text.size() <= kResultBufferSize) {
        std::memmove(result, text.data(), text.size());
        return result;
    }
    try {
        std::string &kept = workText(initid);
        if (kept.data() != text.data())
            kept.assign(text);
        return kept.data();
    } catch (const std::bad_alloc &) {
        *error = 1;
        return nullptr;
    }
}

static bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view trimBlanks(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

void trimBlanks(std::string &text)
{
    const std::string_view kept = trimBlanks(std::string_view(text));
    const std::size_t begin = static_cast<std::size_t>(kept.data() - text.data());
    text.erase(begin + kept.size());
    text.erase(0, begin);
}

static bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

std::size_t utf8CharLength(std::string_view text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t avail = text.size();
    const unsigned char b0 = p[0];
    if (b0 < 0x80)
        return 1;
    // Second-byte limits exclude overlong forms, surrogates and code points above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    std::size_t need;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return 1;
    }
    if (avail < need || p[1] < lo || p[1] > hi)
        return 1;
    for (std::size_t i = 2; i < need; ++i)
        if (!isContinuation(p[i]))
            return 1;
    return need;
}

char32_t utf8Decode(std::string_view text, std::size_t length)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    switch (length) {
    case 2:
        return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    case 3:
        return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    case 4:
        return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12
               | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
    default:
        return p[0];
    }
}

} // namespace folioman::udf
