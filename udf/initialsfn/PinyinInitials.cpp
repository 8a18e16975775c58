#include "PinyinInitials.h"

#include "mysql_udf.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <memory>

namespace folioman::udf {

namespace {

struct InitialRange
{
    char letter;
    int first;
    int last;
};

// Level-1 characters are ordered by reading, so each letter holds one run of codes. I, U and V
// start no reading and hold the empty range. 哦 (3722) sits between 诺 (nuo) and 欧 (ou) because
// it reads "o": it belongs to O, not to N.
constexpr InitialRange kInitials[26] = {
    {'A', 1601, 1636}, {'B', 1637, 1832}, {'C', 1833, 2077}, {'D', 2078, 2273},
    {'E', 2274, 2301}, {'F', 2302, 2432}, {'G', 2433, 2593}, {'H', 2594, 2786},
    {'I', 9999, 0},    {'J', 2787, 3105}, {'K', 3106, 3211}, {'L', 3212, 3471},
    {'M', 3472, 3634}, {'N', 3635, 3721}, {'O', 3722, 3729}, {'P', 3730, 3857},
    {'Q', 3858, 4026}, {'R', 4027, 4085}, {'S', 4086, 4389}, {'T', 4390, 4557},
    {'U', 9999, 0},    {'V', 9999, 0},    {'W', 4558, 4683}, {'X', 4684, 4924},
    {'Y', 4925, 5248}, {'Z', 5249, 5589},
};

// The GB2312 code area inside GBK: rows 1-9 (symbols) and 16-87 (characters), positions 1-94.
// Rows 10-15 and 88-94 are user-defined in GBK, not GB2312.
bool inGb2312Area(unsigned char b1, unsigned char b2)
{
    const bool row = (b1 >= 0xA1 && b1 <= 0xA9) || (b1 >= 0xB0 && b1 <= 0xF7);
    return row && b2 >= 0xA1 && b2 <= 0xFE;
}

// One entry per character of the Basic Multilingual Plane (GBK holds none beyond it), filled
// once by converting each character to GBK. Converting per row would cost an iconv call per
// character; the table costs 128 KiB and a few milliseconds at the first call.
class GbkTable
{
public:
    GbkTable()
    {
        iconv_t cd = iconv_open("GBK", "UTF-32LE");
        if (cd == iconv_t(-1))
            return;
        for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF)
                continue;
            unsigned char in[4] = {static_cast<unsigned char>(cp & 0xFF),
                                   static_cast<unsigned char>(cp >> 8), 0, 0};
            unsigned char out[8];
            char *inPtr = reinterpret_cast<char *>(in);
            char *outPtr = reinterpret_cast<char *>(out);
            std::size_t inLeft = sizeof in;
            std::size_t outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1))
                continue;
            const std::size_t size = sizeof out - outLeft;
            entries_[cp] = size == 2 ? classifyPair(out[0], out[1])
                                     : InitialClass{InitialKind::PassSingleByte, 0};
        }
        iconv_close(cd);
        available_ = true;
    }

    bool available() const { return available_; }
    InitialClass at(char32_t cp) const
    {
        return cp < entries_.size() ? entries_[cp] : InitialClass{};
    }

private:
    static InitialClass classifyPair(unsigned char b1, unsigned char b2)
    {
        if (!inGb2312Area(b1, b2))
            return {InitialKind::PassDoubleByte, 0};
        const char letter = initialOfCode((b1 - 160) * 100 + (b2 - 160));
        return letter ? InitialClass{InitialKind::Letter, letter}
                      : InitialClass{InitialKind::Drop, 0};
    }

    std::array<InitialClass, 0x10000> entries_{};
    bool available_ = false;
};

const GbkTable &gbkTable()
{
    // Built on first use; the server may call from several threads, and the initialisation of
    // a function-local static is thread-safe.
    static const std::unique_ptr<GbkTable> table = std::make_unique<GbkTable>();
    return *table;
}

// The GBK byte count of one UTF-8 character of the given length.
int gbkWidth(std::string_view text, std::size_t length)
{
    if (length == 1)
        return 1;
    return classify(utf8Decode(text, length)).kind == InitialKind::PassDoubleByte ? 2 : 1;
}

} // namespace

char initialOfCode(int code)
{
    for (const InitialRange &range : kInitials)
        if (code >= range.first && code <= range.last)
            return range.letter;
    return 0;
}

bool gbkAvailable()
{
    return gbkTable().available();
}

InitialClass classify(char32_t codePoint)
{
    return gbkTable().at(codePoint);
}

void PinyinInitials(std::string_view text, std::string &out)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::string_view rest = text.substr(pos);
        const std::size_t length = utf8CharLength(rest);
        pos += length;
        if (length == 1) {
            out.push_back(rest[0]);
            continue;
        }
        const InitialClass c = classify(utf8Decode(rest, length));
        if (c.kind == InitialKind::Letter)
            out.push_back(c.letter);
        else if (c.kind != InitialKind::Drop)
            out.append(rest.substr(0, length));
    }
}

long long gbkLength(std::string_view text)
{
    long long total = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = utf8CharLength(text.substr(pos));
        total += gbkWidth(text.substr(pos), length);
        pos += length;
    }
    return total;
}

void cutToGbkBytes(std::string &text, long long count)
{
    long long used = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::string_view rest = std::string_view(text).substr(pos);
        const std::size_t length = utf8CharLength(rest);
        used += gbkWidth(rest, length);
        if (used > count)
            break;
        pos += length;
    }
    text.erase(pos);
}

} // namespace folioman::udf
