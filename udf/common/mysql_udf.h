#pragma once
// The server's argument record and result conventions, wrapped for the two function libraries.
// Plain C++ on the server's own UDF types: the libraries run inside the database server and
// carry no Qt.
#include <mysql.h>

#include <cstring>
#include <string>
#include <string_view>

#if defined(__GNUC__)
#define FOLIOMAN_UDF_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define FOLIOMAN_UDF_EXPORT extern "C"
#endif

// One argument of the record, by position.
class TUDF_Argument
{
public:
    TUDF_Argument(UDF_ARGS *args, unsigned index) : args_(args), index_(index) {}

    // No value: SQL NULL, or (at init time) a value that is not a constant.
    bool IsNull() const { return args_->args[index_] == nullptr; }
    Item_result ArgType() const { return Item_result(args_->arg_type[index_] & 0xFF); }
    // Asks the server to convert the value to this type before every call.
    void SetArgType(Item_result type) { args_->arg_type[index_] = Item_result(type & 0x7F); }
    // The whole 64-bit value of an INT_RESULT argument.
    long long AsInteger() const
    {
        long long value = 0;
        std::memcpy(&value, args_->args[index_], sizeof value);
        return value;
    }
    // Exactly the value's bytes: the server does not end them with a zero.
    std::string_view AsString() const
    {
        return {args_->args[index_], static_cast<std::size_t>(args_->lengths[index_])};
    }

private:
    UDF_ARGS *args_;
    unsigned index_;
};

class TUDF_Args
{
public:
    explicit TUDF_Args(UDF_ARGS *args) : args_(args) {}
    unsigned Count() const { return args_->arg_count; }
    TUDF_Argument Items(unsigned index) const { return {args_, index}; }

private:
    UDF_ARGS *args_;
};

namespace folioman::udf {

// The size of the result buffer the server passes to a string function.
constexpr std::size_t kResultBufferSize = 255;

// Copies text into message (the server's buffer of MYSQL_ERRMSG_SIZE bytes) and answers 1, the
// init function's "refused".
my_bool refuse(char *message, const char *text);

// Per-instance memory (initid->ptr, from the first call to deinit): a result longer than the
// server's buffer is kept there, so it stays valid after the call; the next call replaces it
// and rows after the first reuse its capacity.
std::string &workText(UDF_INIT *initid);
void releaseWorkText(UDF_INIT *initid);

// Hands text back the way the server expects it: copied into the server's buffer when it
// fits, else into the instance's memory. Out of memory sets *error and answers nullptr.
char *returnText(UDF_INIT *initid, std::string_view text, char *result, unsigned long *length,
                 char *error);

// Removes blanks and control characters (bytes up to 0x20) at both ends. Those are ASCII, so
// the cut never lands inside a UTF-8 character.
std::string_view trimBlanks(std::string_view text);
void trimBlanks(std::string &text);

// Byte length of the UTF-8 character that starts at text[0] (text not empty). A byte that
// does not start a well-formed character counts as a character of its own, so bytes that are
// not UTF-8 pass through unchanged instead of being lost.
std::size_t utf8CharLength(std::string_view text);

// The code point of a well-formed character of the given length.
char32_t utf8Decode(std::string_view text, std::size_t length);

} // namespace folioman::udf
