// split(string, index [, delimiter]): the index-th piece (from 0) of a text cut at a
// one-character delimiter, by default the comma.
//
// The server hands us utf8mb4 text, so the text is cut on whole UTF-8 characters: a delimiter
// can never match inside a Chinese character, any character (also a Chinese one such as "，")
// can be the delimiter, and characters that GBK cannot hold come back as they went in.
#include "mysql_udf.h"

using namespace folioman::udf;

namespace {

const char kUsage[] = "split() usage: split(string,index [,Delimiter])";

// Bytes of the character at text[pos] equal the delimiter's bytes.
bool delimiterAt(std::string_view text, std::size_t pos, std::size_t charLength,
                 std::string_view delimiter)
{
    return charLength == delimiter.size() && text.compare(pos, charLength, delimiter) == 0;
}

// Scans from pos to the next delimiter (or the end) and answers the token before it; pos is
// left after the whole run of delimiters that follows, so runs of delimiters count as one.
std::string_view NextToken(std::string_view text, std::size_t &pos, std::string_view delimiter)
{
    const std::size_t start = pos;
    std::size_t length = 0;
    while (pos < text.size()) {
        length = utf8CharLength(text.substr(pos));
        if (delimiterAt(text, pos, length, delimiter))
            break;
        pos += length;
    }
    const std::string_view token = text.substr(start, pos - start);
    while (pos < text.size()) {
        length = utf8CharLength(text.substr(pos));
        if (!delimiterAt(text, pos, length, delimiter))
            break;
        pos += length;
    }
    return token;
}

// Cuts text into pieces with NextToken and hands them to take, in order, until take answers
// false. The first empty token ends the list, so a text that starts with the delimiter has no
// pieces at all. A delimiter that the text lacks at its end would end the last piece just
// where the end of the text does, so none is appended.
template <class Take>
void SplitString(std::string_view text, std::string_view delimiter, Take take)
{
    std::size_t pos = 0;
    for (;;) {
        const std::string_view token = NextToken(text, pos, delimiter);
        if (token.empty() || !take(token))
            return;
    }
}

} // namespace

FOLIOMAN_UDF_EXPORT my_bool split_init(UDF_INIT *initid, UDF_ARGS *udfArgs, char *message)
{
    TUDF_Args args(udfArgs);
    if (args.Count() < 2 || args.Count() > 3)
        return refuse(message, kUsage);
    if (args.Count() == 2 && args.Items(1).ArgType() != INT_RESULT)
        return refuse(message, kUsage);
    if (args.Count() == 3 && args.Items(2).ArgType() != STRING_RESULT)
        return refuse(message, kUsage);
    // Argument values are read at each call, so column arguments are fine.
    args.Items(0).SetArgType(STRING_RESULT);
    args.Items(1).SetArgType(INT_RESULT);
    initid->maybe_null = 1;
    initid->ptr = nullptr;
    return 0;
}

FOLIOMAN_UDF_EXPORT void split_deinit(UDF_INIT *initid)
{
    releaseWorkText(initid);
}

FOLIOMAN_UDF_EXPORT char *split(UDF_INIT *initid, UDF_ARGS *udfArgs, char *result,
                                unsigned long *length, char *is_null, char *error)
{
    *error = 0;
    *is_null = 0;
    TUDF_Args args(udfArgs);
    for (unsigned i = 0; i < args.Count(); ++i) {
        if (args.Items(i).IsNull()) {
            *is_null = 1;
            return nullptr;
        }
    }
    const std::string_view text = trimBlanks(args.Items(0).AsString());
    const long long index = args.Items(1).AsInteger();

    std::string_view delimiter = ",";
    if (args.Count() == 3) {
        const std::string_view given = args.Items(2).AsString();
        if (!given.empty() && static_cast<unsigned char>(given[0]) >= 0x20)
            delimiter = given.substr(0, utf8CharLength(given));
    }

    std::string_view piece;
    bool found = false;
    long long position = 0;
    if (index >= 0) {
        SplitString(text, delimiter, [&](std::string_view token) {
            if (position++ < index)
                return true;
            piece = token;
            found = true;
            return false;
        });
    }
    if (!found) {
        *is_null = 1;
        return nullptr;
    }
    return returnText(initid, piece, result, length, error);
}
