// pycode(string [, count]): the text with every common Chinese character replaced by the
// capital initial of its reading, optionally cut to count bytes.
//
// The server hands us utf8mb4 text. Each character is looked up by its GBK code: a GB2312
// level-1 character becomes its letter, the other GB2312 codes (level 2, symbols) are dropped,
// and everything else (ASCII, GBK's extension characters, characters GBK cannot hold) comes
// back unchanged as UTF-8. The count keeps its GBK byte measure, so a given count cuts the
// same text as it does on GBK data; a cut never splits a character.
#include "PinyinInitials.h"
#include "mysql_udf.h"

#include <new>

using namespace folioman::udf;

namespace {

const char kUsage[] = "pycode() usage: pycode(string[,count])";
const char kNoGbk[] = "pycode(): GBK conversion is not available on this system";

} // namespace

FOLIOMAN_UDF_EXPORT my_bool pycode_init(UDF_INIT *initid, UDF_ARGS *udfArgs, char *message)
{
    TUDF_Args args(udfArgs);
    if (args.Count() < 1 || args.Count() > 2)
        return refuse(message, kUsage);
    if (args.Count() == 2 && args.Items(1).ArgType() != INT_RESULT)
        return refuse(message, kUsage);
    if (!gbkAvailable())
        return refuse(message, kNoGbk);
    args.Items(0).SetArgType(STRING_RESULT);
    initid->maybe_null = 1;
    initid->ptr = nullptr;
    return 0;
}

FOLIOMAN_UDF_EXPORT void pycode_deinit(UDF_INIT *initid)
{
    releaseWorkText(initid);
}

FOLIOMAN_UDF_EXPORT char *pycode(UDF_INIT *initid, UDF_ARGS *udfArgs, char *result,
                                 unsigned long *length, char *is_null, char *error)
{
    *error = 0;
    *is_null = 0;
    TUDF_Args args(udfArgs);
    if (args.Items(0).IsNull()) {
        *is_null = 1;
        return nullptr;
    }
    // No count, a NULL count and a count of 0 all mean: no cut.
    long long count = 0;
    if (args.Count() == 2 && !args.Items(1).IsNull())
        count = args.Items(1).AsInteger();

    try {
        std::string &text = workText(initid);
        text.clear();
        PinyinInitials(args.Items(0).AsString(), text);
        trimBlanks(text);
        if (count != 0 && count < gbkLength(text)) {
            cutToGbkBytes(text, count < 0 ? 0 : count);
            trimBlanks(text);
        }
        return returnText(initid, text, result, length, error);
    } catch (const std::bad_alloc &) {
        *error = 1;
        return nullptr;
    }
}
