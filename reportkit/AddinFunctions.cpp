#include "AddinFunctions.h"

#include "Error.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringEncoder>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace folioman::reportkit {

namespace {

using report::Arguments;
using report::FunctionInfo;

[[noreturn]] void fail(const QString &what) { throw Error(what); }

const QString kText = QStringLiteral("字符串");
const QString kMath = QStringLiteral("数学");
const QString kDate = QStringLiteral("日期/时间");
const QString kOther = QStringLiteral("其它");

// Name as matched, catalogue name, category, description. The order is the function number.
struct Entry
{
    const char16_t *name;
    const char16_t *display;
    const QString *category;
    const char16_t *description;
};

const Entry kEntries[] = {
    {u"WORDPOSITION", u"WordPosition", &kText, u"WordPosition(<Value>,<String>,<Char>)||Returns position of word number <WordNo> in the string <String>. <Delimiters> is the list of word delimiters."},
    {u"EXTRACTWORD", u"ExtractWord", &kText, u"ExtractWord(<Value>,<String>,<Char>)|Returns word number <WordNo> of the string <String>; <Char> lists the word delimiters."},
    {u"WORDCOUNT", u"WordCount", &kText, u"WordCount(<String>,<Char>)|Returns the number of words in the string <String>; <Char> lists the word delimiters."},
    {u"ISWORDPRESENT", u"IsWordPresent", &kText, u"IsWordPresent(<String>,<String>,<Char>)|Returns True when the word is one of the words of the second string."},
    {u"NPOS", u"NPos", &kText, u"NPos(<String>,<String>,<Char>)|Returns the position of the N-th occurrence of the substring in the string."},
    {u"REPLACESTR", u"ReplaceStr", &kText, u"ReplaceStr(<String>,<String>,<String>)|Returns the string with every occurrence of the second string replaced by the third."},
    {u"REPLICATE", u"Replicate", &kText, u"Replicate(<String>,<Value>)|Returns the string repeated <Value> times."},
    {u"PADLEFT", u"PadLeft", &kText, u"PadLeft(<String>,<Value>,<String>)|Returns the trimmed string padded on the left up to the length <Value>."},
    {u"PADRIGHT", u"PadRight", &kText, u"PadRight(<String>,<Value>,<String>)|Returns the trimmed string padded on the right up to the length <Value>."},
    {u"PADCENTER", u"PadCenter", &kText, u"PadCenter(<String>,<Value>,<String>)|Returns the string padded on both sides up to the length <Value>."},
    {u"ENDPOS", u"EndPos", &kText, u"EndPos(<String>,<String>)|Returns the position of the last occurrence of the substring in the string."},
    {u"LEFTCOPY", u"LeftCopy", &kText, u"LeftCopy(<String>,<Value>)|Returns the first <Value> characters of the string."},
    {u"RIGHTCOPY", u"RightCopy", &kText, u"RightCopy(<String>,<Value>)|Returns the last <Value> characters of the string."},
    {u"DELETE", u"Delete", &kText, u"Delete(<String>,<Value>,<Value>)|Returns the string without <Count> characters from position <From>."},
    {u"INSERT", u"Insert", &kText, u"Insert(<String>,<String>,<Value>)|把子字符串中 <SubStr> 插入到字符串 <String>中 ，插入位置从 <InsertFrom> 开始，返回这个新串."},
    {u"COMPARESTR", u"CompareStr", &kText, u"CompareStr(<String>,<String>)|比较两个字符串，返回第一个不同字符的位置，相同时为 0."},
    {u"TRIMRIGHT", u"TrimRight", &kText, u"TrimRight(<String>)|去掉字符串右边的空格和控制字符."},
    {u"TRIMLEFT", u"TrimLeft", &kText, u"TrimLeft(<String>)|去掉字符串左边的空格和控制字符."},
    {u"DATETOSTR", u"DateToStr", &kText, u"DateToStr(<Date>)|把日期转成短日期格式的字符串."},
    {u"TIMETOSTR", u"TimeToStr", &kText, u"TimeToStr(<Time>)|把时间转成长时间格式的字符串."},
    {u"CHR", u"Chr", &kText, u"CHR(<Code>)|返回代码 <Code> 的字符."},
    {u"VALIDINT", u"ValidInt", &kMath, u"ValidInt(<String>)|判断字符串能否转成整数."},
    {u"VALIDFLOAT", u"ValidFloat", &kMath, u"ValidFloat(<String>)|判断字符串能否转成浮点数."},
    {u"ISRANGENUM", u"IsRangeNum", &kMath, u"IsRangeNum(<Number1>,<Number2>,<Number3>)|判断数 <Number3> 是否在数 <Number1> 与 <Number2>之间."},
    {u"STRTOFLOATDEF", u"StrToFloatDef", &kMath, u"StrToFloatDef(<String>,<DefValue>)|把字符串转成浮点数，不能转换时返回 <DefValue>."},
    {u"STRTOINTDEF", u"StrToIntDef", &kMath, u"StrToIntDef(<String>,<DefValue>)|把字符串转成整数，不能转换时返回 <DefValue>."},
    {u"STRTOINT", u"StrToInt", &kMath, u"StrToInt(<String>)|把字符串转成整数."},
    {u"STRTOFLOAT", u"StrToFloat", &kMath, u"StrToFloat(<String>)|把字符串转成浮点数."},
    {u"CREATEDATE", u"CreateDate", &kText, u"CreateDate(<String>)|有效日期时返回带引号的日期 (quoted date), 否则返回 null."},
    {u"CREATESTR", u"CreateStr", &kText, u"CreateStr(<String>)|Returns the string in single quotes, or null when it is empty."},
    {u"CREATENUM", u"CreateNum", &kText, u"CreateNum(<String>)|Returns the number text with a point as decimal separator, or null when it is empty."},
    {u"DATEDIFF", u"DateDiff", &kDate, u"DateDiff(<Date1>,<Date2>,<var String>)|Returns days;months;years between the two dates."},
    {u"INCDATE", u"IncDate", &kDate, u"IncDate(<Date>,<String>)|Returns the date increased by days;months;years."},
    {u"INCTIME", u"IncTime", &kDate, u"IncTime(<Time>,<String>)|Returns the time increased by hours;minutes;seconds;milliseconds."},
    {u"DAYSPEfrONTH", u"DaysPefronth", &kDate, u"DaysPefronth(<Year>,<Month>)|Returns the number of days of the month."},
    {u"FIRSTDAYOFNEXTMONTH", u"FirstdayOfNextMonth", &kDate, u"FirstdayOfNextMonth(<Date>)|Returns the first day of the following month."},
    {u"FIRSTDAYOFPREVMONTH", u"FirstdayOfPrevMonth", &kDate, u"FirstdayOfPrevMonth(<Date>)|Returns the first day of the previous month."},
    {u"LASTDAYOFPREVMONTH", u"LastDayOfPrevMonth", &kDate, u"LastDayOfPrevMonth(<Date>)|Returns the last day of the previous month."},
    {u"INCDAY", u"IncDay", &kDate, u"IncDay(<Date>,<Number>)|Returns the date increased by <Number> days."},
    {u"IncYear", u"IncYear", &kDate, u"IncYear(<Date>,<Number>)|Returns the date increased by <Number> years."},
    {u"ISRANGEDATE", u"IsRangeDate", &kDate, u"IsRangeDate(<Date1>,<Date2>,<Date3>)|Returns True when <Date3> lies between <Date1> and <Date2>."},
    {u"STRTODATEDEF", u"StrToDateDef", &kDate, u"StrToDateDef(<String>,<DefDate>)|Returns the date of the string, or <DefDate> when it does not convert."},
    {u"VALIDDATE", u"ValidDate", &kDate, u"ValidDate(<String>)|判断字符串是否有效日期."},
    {u"INCMONTH", u"IncMonth", &kDate, u"IncMonth(<Date>,<Number>)|返回日期加上 <Number> 个月."},
    {u"ISLEAPYEAR", u"IsLeapYear", &kDate, u"IsLeapYear(<Year>)|判断是否闰年."},
    {u"SWAP", u"Swap", &kOther, u"Swap(<var var1>,<var var2>)| 交换变量 var1 and var2."},
    {u"ORD", u"Ord", &kMath, u"Ord(<Code>)|返回字符串第一个字符的代码."},
    {u"CurrToBigNum", u"CurrToBigNum", &kText, u" 将阿拉伯数字(<Number>) 转成中文数字字串"},
    {u"GetNumFromStr", u"GetNumFromStr", &kText, u"GetNumFromStr(<String>,<Boolean>)|从字符串<String>中取得数字,<Boolean>是否是十六进制."},
    {u"StrToGBText", u"StrToGBText", &kText, u"StrToGBText(<String>)|把半角字符转成全角字符."},
    {u"GBTextToStr", u"GBTextToStr", &kText, u"GBTextToStr(<String>)|把全角字符转成半角字符."},
};

const char16_t *const kNumerals[] = {u"零", u"壹", u"贰", u"叁", u"肆", u"伍", u"陆", u"柒", u"捌", u"玖"};

const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int daysOfMonth(int year, int month)
{
    if (month < 1 || month > 12)
        fail(QStringLiteral("月份 %1 不在 1 到 12 之间").arg(month));
    return kMonthDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

bool isBlankOrControl(QChar c) { return c.unicode() <= 32; }

QString trimLeft(const QString &s)
{
    int i = 0;
    while (i < s.size() && isBlankOrControl(s[i]))
        ++i;
    return s.mid(i);
}

QString trimRight(const QString &s)
{
    int n = int(s.size());
    while (n > 0 && isBlankOrControl(s[n - 1]))
        --n;
    return s.left(n);
}

QString trimBoth(const QString &s) { return trimLeft(trimRight(s)); }

QString repeated(const QString &s, qint64 count)
{
    if (count < 1 || s.isEmpty())
        return {};
    if (count * s.size() > kMaxBuiltText)
        fail(QStringLiteral("结果长度超过 %1 个字符").arg(kMaxBuiltText));
    return s.repeated(count);
}

QString pad(const QString &s, int length, const QString &with, bool left)
{
    const QString t = trimBoth(s);
    if (length > kMaxBuiltText)
        fail(QStringLiteral("长度 %1 超过 %2").arg(length).arg(kMaxBuiltText));
    const QString fill = repeated(with, qint64(length) - t.size());
    return left ? fill + t : t + fill;
}

// Words: maximal runs of characters that are not delimiters; (start, length) pairs.
QList<QPair<int, int>> words(const QString &s, const QString &delims)
{
    QList<QPair<int, int>> out;
    int i = 0;
    while (i < s.size()) {
        while (i < s.size() && delims.contains(s[i]))
            ++i;
        const int start = i;
        while (i < s.size() && !delims.contains(s[i]))
            ++i;
        if (i > start)
            out.append({start, i - start});
    }
    return out;
}

// Integer text: optional leading blanks, optional sign, decimal digits, or hexadecimal digits
// after "$", "x" or "0x"; nothing may follow.
std::optional<int> parseInt(const QString &text)
{
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    int base = 10;
    if (i < text.size() && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    } else if (i < text.size() && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    }
    const QString digits = text.mid(i);
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits)
        if (!(base == 16 ? c.isDigit() || QStringLiteral("abcdefABCDEF").contains(c) : c.isDigit())
            || c.unicode() > 127)
            return std::nullopt;
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    const qint64 signedValue = negative ? -v : v;
    if (base == 16 && !negative && v <= 0xFFFFFFFFLL)
        return int(quint32(v)); // a hexadecimal text names the bits
    if (signedValue < INT_MIN || signedValue > INT_MAX)
        return std::nullopt;
    return int(signedValue);
}

std::optional<double> parseFloat(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t)
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')
              || c == QLatin1Char('e') || c == QLatin1Char('E')) || c.unicode() > 127)
            return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

int toInt(const QString &text)
{
    const auto v = parseInt(text);
    if (!v)
        fail(QStringLiteral("“%1”不是有效的整数").arg(text));
    return *v;
}

// Dates are day numbers counted from 1899-12-30, the time of day the fraction.
const QDate kEpoch(1899, 12, 30);

double fromDateTime(const QDateTime &d)
{
    const double days = double(kEpoch.daysTo(d.date()));
    const double fraction = d.time().msecsSinceStartOfDay() / 86400000.0;
    return days + fraction;
}

QVariant toDateValue(double serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 3000000)
        fail(QStringLiteral("日期超出范围"));
    const double whole = std::floor(serial);
    const QDate date = kEpoch.addDays(qint64(whole));
    const int ms = int(std::llround((serial - whole) * 86400000.0));
    if (ms == 0)
        return date;
    if (ms >= 86400000)
        return date.addDays(1);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
}

std::optional<QDate> parseDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

double dateArg(const Arguments &args, int i)
{
    const QVariant v = args.value(i);
    if (v.typeId() == QMetaType::QDate)
        return fromDateTime(v.toDate().startOfDay());
    if (v.typeId() == QMetaType::QDateTime)
        return fromDateTime(v.toDateTime());
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        const QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (dt.isValid())
            return fromDateTime(dt);
        if (const auto d = parseDate(t))
            return fromDateTime(d->startOfDay());
    }
    return report::valueToNumber(v);
}

QString shortDate(double serial) { return QDate(kEpoch.addDays(qint64(std::floor(serial)))).toString(QStringLiteral("yyyy-MM-dd")); }

QVariant incDate(double date, int days, int months, int years)
{
    const QDate d = kEpoch.addDays(qint64(std::floor(date)));
    int y = d.year() + years + months / 12;
    int m = d.month() + months % 12;
    if (m < 1) {
        m += 12;
        --y;
    } else if (m > 12) {
        m -= 12;
        ++y;
    }
    const int day = std::min(d.day(), daysOfMonth(y, m));
    const QDate moved(y, m, day);
    if (!moved.isValid())
        fail(QStringLiteral("日期超出范围"));
    return toDateValue(double(kEpoch.daysTo(moved)) + days + (date - std::floor(date)));
}

QList<int> specWords(const QString &spec, int count)
{
    QStringList parts = spec.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QList<int> out;
    for (int i = 0; i < count; ++i) {
        if (i >= parts.size())
            fail(QStringLiteral("“%1”缺少第 %2 项").arg(spec).arg(i + 1));
        out.append(toInt(parts[i]));
    }
    return out;
}

QString dateDiff(double a, double b)
{
    if (a > b)
        std::swap(a, b);
    const QDate d1 = kEpoch.addDays(qint64(std::floor(a))), d2 = kEpoch.addDays(qint64(std::floor(b)));
    int years = d2.year() - d1.year();
    int months = d2.month() - d1.month();
    if (d2.month() < d1.month()) {
        months += 12;
        --years;
    }
    int days = 0;
    if (d2.day() < d1.day()) {
        days = daysOfMonth(d1.year(), d1.month());
        if (months == 0) {
            months = 11;
            --years;
        } else {
            --months;
        }
    }
    days += d2.day() - d1.day();
    return QStringLiteral("%1;%2;%3").arg(days).arg(months).arg(years);
}

int firstByte(const QString &s)
{
    const QChar c = s.at(0);
    if (c.unicode() < 256)
        return c.unicode();
    QStringEncoder gbk("GB18030");
    const QByteArray bytes = gbk.encode(s.left(c.isHighSurrogate() ? 2 : 1));
    return bytes.isEmpty() ? 0 : quint8(bytes[0]);
}

// Half-width 32..126 and their full-width forms (GB2312 rows A1 and A3).
QChar fullWidth(char16_t c)
{
    switch (c) {
    case u' ':
        return QChar(0x3000);
    case u'.':
        return QChar(0x3002); // the ideographic full stop
    default:
        return QChar(char16_t(c + 0xFEE0));
    }
}

} // namespace

QString currToBigNum(double amount)
{
    const qint64 units = std::llround(amount * 10000); // currency: four decimals
    const bool negative = units < 0;
    const quint64 magnitude = negative ? quint64(-units) : quint64(units);
    QString integer = QString::number(magnitude / 10000);
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);

    QString reversed = integer;
    std::reverse(reversed.begin(), reversed.end());
    const int groups = (int(reversed.size()) - 1) / 4 + 1;
    bool zeroSeen = true;
    QString result;
    static const char16_t *const groupUnits[] = {u"", u"万", u"亿", u"兆"};
    static const char16_t *const placeUnits[] = {u"", u"拾", u"佰", u"仟"};
    for (int g = 0; g < groups; ++g) {
        const QString chunk = reversed.mid(g * 4, 4);
        QString part;
        for (int i = 0; i < chunk.size(); ++i) {
            const int d = chunk[i].digitValue();
            if (d == 0) {
                if (!zeroSeen && i != 0)
                    part.prepend(QStringLiteral("零"));
                zeroSeen = true;
            } else {
                part.prepend(QString::fromUtf16(kNumerals[d]) + QString::fromUtf16(placeUnits[i]));
                zeroSeen = false;
            }
        }
        if (part.isEmpty()) {
            if (!result.isEmpty() && !result.startsWith(QStringLiteral("零")))
                result.prepend(QStringLiteral("零"));
        } else if (g == 0) {
            result = part;
        } else if (g < 4) {
            result = part + QString::fromUtf16(groupUnits[g]) + result;
        }
    }
    if (!result.isEmpty())
        result += QStringLiteral("圆");
    static const char16_t *const decimalUnits[] = {u"角", u"分", u"厘"};
    for (int k = 0; k < fraction.size(); ++k) {
        result += QString::fromUtf16(kNumerals[fraction[k].digitValue()]);
        if (k < 3)
            result += QString::fromUtf16(decimalUnits[k]);
    }
    if (result.isEmpty())
        result = QStringLiteral("零");
    if (result.startsWith(QStringLiteral("壹拾")))
        result.remove(0, 1);
    if (negative)
        result.prepend(QStringLiteral("负"));
    // cents, rounded half to even
    const qint64 cents = units / 100;
    const qint64 rest = (units % 100 + 100) % 100;
    qint64 rounded = units >= 0 ? cents : cents - (rest ? 1 : 0);
    if (rest > 50 || (rest == 50 && (rounded % 2 != 0)))
        ++rounded;
    if (rounded % 10 == 0)
        result += QStringLiteral("整");
    return result;
}

QString strToGBText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        out += (c.unicode() >= 32 && c.unicode() <= 126) ? fullWidth(c.unicode()) : c;
    return out;
}

QString gbTextToStr(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        QChar half = c;
        for (char16_t b = 32; b <= 126; ++b)
            if (fullWidth(b) == c) {
                half = QChar(b);
                break;
            }
        out += half;
    }
    return out;
}

AddinFunctionLibrary::AddinFunctionLibrary()
{
    for (const Entry &e : kEntries) {
        m_names << QString::fromUtf16(e.name);
        m_catalogue.append(FunctionInfo{QString::fromUtf16(e.display), *e.category,
                                        QString::fromUtf16(e.description)});
    }
}

int AddinFunctionLibrary::functionNumber(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool AddinFunctionLibrary::call(const QString &name, const Arguments &a, QVariant &r)
{
    const int number = functionNumber(name);
    if (number < 0)
        return false;
    r = QStringLiteral("0");
    switch (number) {
    case 0: case 1: { // WordPosition, ExtractWord
        const int n = a.integer(0);
        const QString s = a.string(1);
        const auto w = words(s, a.string(2));
        const bool has = n >= 1 && n <= w.size();
        if (number == 0)
            r = has ? w[n - 1].first + 1 : 0;
        else
            r = has ? s.mid(w[n - 1].first, w[n - 1].second) : QString();
        break;
    }
    case 2:
        r = int(words(a.string(0), a.string(1)).size());
        break;
    case 3: {
        const QString word = a.string(0), s = a.string(1);
        bool found = false;
        for (const auto &w : words(s, a.string(2)))
            found = found || s.mid(w.first, w.second) == word;
        r = found;
        break;
    }
    case 4: { // NPos: overlapping occurrences
        const QString sub = a.string(0), s = a.string(1);
        const int n = a.integer(2);
        int pos = -1, found = 0;
        if (n >= 1 && !sub.isEmpty())
            while (found < n && (pos = int(s.indexOf(sub, pos + 1))) >= 0)
                ++found;
        r = found == n && n >= 1 ? pos + 1 : 0;
        break;
    }
    case 5: {
        QString s = a.string(0);
        const QString old = a.string(1);
        if (!old.isEmpty())
            s.replace(old, a.string(2));
        r = s;
        break;
    }
    case 6:
        r = repeated(a.string(0), a.integer(1));
        break;
    case 7:
        r = pad(a.string(0), a.integer(1), a.string(2), true);
        break;
    case 8:
        r = pad(a.string(0), a.integer(1), a.string(2), false);
        break;
    case 9: {
        const QString s = a.string(0), with = a.string(2);
        const int length = a.integer(1);
        const int half = (length - int(s.size())) / 2;
        r = pad(pad(s, half + int(s.size()), with, true), length, with, false);
        break;
    }
    case 10: {
        const QString s = a.string(0), sub = a.string(1);
        r = sub.size() > s.size() || sub.isEmpty() ? 0 : int(s.lastIndexOf(sub)) + 1;
        break;
    }
    case 11: {
        const int n = a.integer(1);
        r = n < 1 ? QString() : a.string(0).left(n);
        break;
    }
    case 12: {
        const QString s = a.string(0);
        const int n = a.integer(1);
        r = n < 1 || n > s.size() ? QString() : s.right(n);
        break;
    }
    case 13: {
        QString s = a.string(0);
        const int from = a.integer(1), count = a.integer(2);
        if (from >= 1 && from <= s.size() && count > 0)
            s.remove(from - 1, count);
        r = s;
        break;
    }
    case 14: {
        const QString sub = a.string(0);
        QString s = a.string(1);
        const int index = std::clamp(a.integer(2), 1, int(s.size()) + 1);
        s.insert(index - 1, sub);
        r = s;
        break;
    }
    case 15: {
        const QString x = a.string(0), y = a.string(1);
        const int n = int(std::max(x.size(), y.size()));
        int at = 0;
        for (int i = 0; i < n && at == 0; ++i)
            if (i >= x.size() || i >= y.size() || x[i] != y[i])
                at = i + 1;
        r = at;
        break;
    }
    case 16:
        r = trimRight(a.string(0));
        break;
    case 17:
        r = trimLeft(a.string(0));
        break;
    case 18:
        r = shortDate(dateArg(a, 0));
        break;
    case 19: {
        const double t = dateArg(a, 0);
        const int ms = int(std::llround((t - std::floor(t)) * 86400000.0)) % 86400000;
        r = QTime::fromMSecsSinceStartOfDay(ms).toString(QStringLiteral("hh:mm:ss"));
        break;
    }
    case 20:
        r = QString(QChar(char16_t(a.integer(0) & 0xFF)));
        break;
    case 21:
        r = parseInt(a.string(0)).has_value();
        break;
    case 22:
        r = parseFloat(a.string(0)).has_value();
        break;
    case 23: {
        const double lo = a.number(0), hi = a.number(1), x = a.number(2);
        r = lo <= x && x <= hi;
        break;
    }
    case 24: {
        const auto d = parseFloat(a.string(0));
        r = d ? QVariant(*d) : a.value(1);
        break;
    }
    case 25: {
        const auto i = parseInt(a.string(0));
        r = i ? *i : a.integer(1);
        break;
    }
    case 26:
        r = toInt(a.string(0));
        break;
    case 27: {
        const QString s = a.string(0);
        const auto d = parseFloat(s);
        if (!d)
            fail(QStringLiteral("“%1”不是有效的浮点数").arg(s));
        r = *d;
        break;
    }
    case 28: {
        const auto d = parseDate(a.string(0));
        r = d ? QLatin1Char('\'') + d->toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'')
              : QStringLiteral("null");
        break;
    }
    case 29: {
        const QString s = a.string(0);
        r = trimBoth(s).isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + s + QLatin1Char('\'');
        break;
    }
    case 30: {
        const QString s = a.string(0);
        r = trimBoth(s).isEmpty() ? QStringLiteral("null") : QString(s).replace(QLocale().decimalPoint(), QStringLiteral("."));
        break;
    }
    case 31: {
        const double d1 = dateArg(a, 0), d2 = dateArg(a, 1);
        a.value(2);
        r = dateDiff(d1, d2);
        break;
    }
    case 32: {
        const double d = dateArg(a, 0);
        const QList<int> w = specWords(a.string(1), 3);
        r = incDate(d, w[0], w[1], w[2]);
        break;
    }
    case 33: {
        const double t = dateArg(a, 0);
        const QList<int> w = specWords(a.string(1), 4);
        double v = t + w[0] / 24
                   + (double(w[0] % 24) * 3600000.0 + w[1] * 60000.0 + w[2] * 1000.0 + w[3]) / 86400000.0;
        if (v < 0)
            v += 1;
        r = toDateValue(v);
        break;
    }
    case 34:
        r = daysOfMonth(a.integer(0), a.integer(1));
        break;
    case 35: case 36: case 37: {
        const QDate d = kEpoch.addDays(qint64(std::floor(dateArg(a, 0))));
        const QDate first(d.year(), d.month(), 1);
        r = number == 35 ? first.addMonths(1) : number == 36 ? first.addMonths(-1) : first.addDays(-1);
        break;
    }
    case 38: {
        const QVariant date = a.value(0);
        const bool isDateValue = date.typeId() == QMetaType::QDate || date.typeId() == QMetaType::QDateTime
                                 || (date.typeId() == QMetaType::QString && parseDate(date.toString().left(10)));
        if (isDateValue)
            r = toDateValue(dateArg(a, 0) + a.number(1));
        else
            r = report::valueToNumber(date) + a.number(1);
        break;
    }
    case 39:
        r = incDate(dateArg(a, 0), 0, 0, a.integer(1));
        break;
    case 40: {
        const double lo = dateArg(a, 0), hi = dateArg(a, 1), x = dateArg(a, 2);
        r = lo <= x && x <= hi;
        break;
    }
    case 41: {
        const auto d = parseDate(a.string(0));
        r = d ? QVariant(*d) : a.value(1);
        break;
    }
    case 42:
        r = parseDate(a.string(0)).has_value();
        break;
    case 43:
        r = incDate(dateArg(a, 0), 0, a.integer(1), 0);
        break;
    case 44:
        r = isLeapYear(a.integer(0));
        break;
    case 45: // Swap: registered for old templates; the result stays "0"
        break;
    case 46: {
        const QString s = a.string(0);
        if (!s.isEmpty())
            r = firstByte(s);
        break;
    }
    case 47:
        r = currToBigNum(a.number(0));
        break;
    case 48: {
        const QString s = a.string(0);
        const bool hex = report::valueToBool(a.value(1));
        QString out;
        for (QChar c : s)
            if (c == QLatin1Char('.') || (c.unicode() < 128 && c.isDigit())
                || (hex && QStringLiteral("ABCDEFabcdef").contains(c)))
                out += c.toUpper();
        r = out;
        break;
    }
    case 49:
        r = strToGBText(a.string(0));
        break;
    case 50:
        r = gbTextToStr(a.string(0));
        break;
    }
    return true;
}

void registerAddinFunctions()
{
    static std::shared_ptr<AddinFunctionLibrary> library = [] {
        auto l = std::make_shared<AddinFunctionLibrary>();
        report::FunctionRegistry::global().add(l);
        return l;
    }();
}

} // namespace folioman::reportkit
