#pragma once
// The capital pinyin initial of the common Chinese characters (GB2312 level 1), found from a
// character's GB2312 area-position code.
#include <string>
#include <string_view>

namespace folioman::udf {

// What pycode does with one character that is not ASCII.
enum class InitialKind : unsigned char {
    PassOutsideGbk, // not a GBK character: passes through, counts one byte (as GBK's '?')
    PassSingleByte, // a single-byte GBK character: passes through, counts one byte
    PassDoubleByte, // a GBK character outside the GB2312 code area: passes through, counts two
    Drop,           // a GB2312 code without a letter (level 2, symbols): dropped
    Letter,         // a GB2312 level-1 character: replaced by its letter
};

struct InitialClass
{
    InitialKind kind = InitialKind::PassOutsideGbk;
    char letter = 0;
};

// The letter of a GB2312 area-position code ((row) * 100 + position), or 0 when none holds it.
char initialOfCode(int code);

// What happens to a Unicode character; false when GBK conversion is not available here.
bool gbkAvailable();
InitialClass classify(char32_t codePoint);

// Appends the initials of UTF-8 text to out (steps 1 and 2 of pycode: letters for level-1
// characters, other GB2312 codes dropped, everything else unchanged).
void PinyinInitials(std::string_view text, std::string &out);

// Cuts text to the longest prefix whose GBK length is at most count bytes, never inside a
// character (a character outside GBK counts one byte).
void cutToGbkBytes(std::string &text, long long count);

// The GBK length of UTF-8 text, counted the same way.
long long gbkLength(std::string_view text);

} // namespace folioman::udf
