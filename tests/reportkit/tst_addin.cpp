// The driver's add-in functions through the engine's expression evaluator.
#include "TestSupport.h"

#include "AddinFunctions.h"
#include "Error.h"
#include "Expression.h"

#include <QTest>

using namespace folioman;
using namespace folioman::reportkit;

namespace {

class NoNames : public report::Context
{
public:
    bool resolve(const QString &, QVariant &) override { return false; }
};

QString eval(const QString &expression)
{
    NoNames context;
    return report::valueToText(report::evaluate(expression, context));
}

} // namespace

class TestAddin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerAddinFunctions(); }

    void functions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *name, const QString &e, const QString &x) { QTest::newRow(name) << e << x; };
        row("CurrToBigNum 0", "CurrToBigNum(0)", "零整");
        row("CurrToBigNum 10", "CurrToBigNum(10)", "拾圆整");
        row("CurrToBigNum 20", "CurrToBigNum(20)", "贰拾圆整");
        row("CurrToBigNum 1020", "CurrToBigNum(1020)", "壹仟零贰拾圆整");
        row("CurrToBigNum 100005", "CurrToBigNum(100005)", "拾万零伍圆整");
        row("CurrToBigNum 100000001", "CurrToBigNum(100000001)", "壹亿零壹圆整");
        row("CurrToBigNum 1.05", "CurrToBigNum(1.05)", "壹圆零角伍分");
        row("CurrToBigNum 0.5", "CurrToBigNum(0.5)", "伍角整");
        row("CurrToBigNum 12.5", "CurrToBigNum(12.5)", "拾贰圆伍角整");
        row("CurrToBigNum -3", "CurrToBigNum(0-3)", "负叁圆整");
        row("CurrToBigNum 1.2345", "CurrToBigNum(1.2345)", "壹圆贰角叁分肆厘伍");
        row("CurrToBigNum 0.05", "CurrToBigNum(0.05)", "零角伍分");
        row("CurrToBigNum 10001000", "CurrToBigNum(10001000)", "壹仟万壹仟圆整");
        row("CurrToBigNum 110", "CurrToBigNum(110)", "壹佰壹拾圆整");
        row("lower case name", "daysPefronth(2024, 2)", "29");
        row("upper case name", "DAYSPEFRONTH(2023, 2)", "28");
        row("WordCount a,,b", "WordCount('a,,b', ',')", "2");
        row("ExtractWord 3 of a,,b", "ExtractWord(3, 'a,,b', ',')", "");
        row("ExtractWord 2", "ExtractWord(2, 'a,,b', ',')", "b");
        row("WordPosition 2", "WordPosition(2, 'a,,b', ',')", "4");
        row("IsWordPresent", "IsWordPresent('b', 'a,,b', ',')", "True");
        row("IsWordPresent case", "IsWordPresent('B', 'a,,b', ',')", "False");
        row("NPos overlapping", "NPos('aa', 'aaaa', 3)", "3");
        row("NPos too few", "NPos('aa', 'aaaa', 4)", "0");
        row("ReplaceStr", "ReplaceStr('aXbXc', 'X', 'XX')", "aXXbXXc");
        row("ReplaceStr empty old", "ReplaceStr('abc', '', 'Z')", "abc");
        row("Replicate", "Replicate('ab', 3)", "ababab");
        row("Replicate below 1", "Replicate('ab', 0)", "");
        row("PadLeft trims first", "PadLeft(' 7', 3, '0')", "007");
        row("PadLeft longer text", "PadLeft('12345', 3, '0')", "12345");
        row("PadLeft pad of two", "PadLeft('7', 4, 'ab')", "ababab7");
        row("PadRight", "PadRight('7', 3, '-')", "7--");
        row("PadCenter", "PadCenter('ab', 6, ' ')", "ab    ");
        row("EndPos", "EndPos('abcabc', 'bc')", "5");
        row("EndPos longer", "EndPos('ab', 'abc')", "0");
        row("LeftCopy beyond", "LeftCopy('abc', 5)", "abc");
        row("RightCopy beyond", "RightCopy('abc', 5)", "");
        row("RightCopy", "RightCopy('abc', 2)", "bc");
        row("Delete", "Delete('abcdef', 2, 3)", "aef");
        row("Delete outside", "Delete('abc', 9, 1)", "abc");
        row("Insert", "Insert('XY', 'abc', 2)", "aXYbc");
        row("Insert before start", "Insert('X', 'abc', 0)", "Xabc");
        row("CompareStr longer", "CompareStr('abc', 'abcd')", "4");
        row("CompareStr equal", "CompareStr('abc', 'abc')", "0");
        row("TrimRight", "TrimRight(' a ') + '|'", " a|");
        row("TrimLeft", "TrimLeft(' a ') + '|'", "a |");
        row("Chr", "Chr(321)", "A");
        row("ValidInt hex", "ValidInt('0x1F')", "True");
        row("ValidInt trailing", "ValidInt('12a')", "False");
        row("StrToInt dollar", "StrToInt('$10')", "16");
        row("StrToInt sign", "StrToInt('  -42')", "-42");
        row("StrToIntDef", "StrToIntDef('x', 7)", "7");
        row("StrToFloatDef", "StrToFloatDef('2.5', 7)", "2.5");
        row("ValidFloat", "ValidFloat('1e3')", "True");
        row("IsRangeNum", "IsRangeNum(1, 3, 2)", "True");
        row("CreateStr blanks", "CreateStr('  ')", "null");
        row("CreateStr inner quote", "CreateStr('O''Neil')", "'O'Neil'");
        row("CreateNum", "CreateNum('12.5')", "12.5");
        row("CreateDate", "CreateDate('2024-02-29')", "'2024-02-29'");
        row("CreateDate invalid", "CreateDate('2023-02-29')", "null");
        row("IncMonth leap", "DateToStr(IncMonth(StrToDateDef('2024-01-31', 0), 1))", "2024-02-29");
        row("IncMonth back", "DateToStr(IncMonth(StrToDateDef('2024-03-31', 0), 0-1))", "2024-02-29");
        row("IncYear", "DateToStr(IncYear(StrToDateDef('2024-02-29', 0), 1))", "2025-02-28");
        row("IncDate days", "DateToStr(IncDate(StrToDateDef('2024-12-31', 0), '1;0;0'))", "2025-01-01");
        row("IncTime negative", "TimeToStr(IncTime(0.5, '-13;0;0;0'))", "23:00:00");
        row("DateDiff", "DateDiff(StrToDateDef('2024-01-31', 0), StrToDateDef('2024-03-01', 0), 0)", "1;1;0");
        row("DateDiff reversed", "DateDiff(StrToDateDef('2024-03-01', 0), StrToDateDef('2024-01-31', 0), 0)", "1;1;0");
        row("DateDiff year", "DateDiff(StrToDateDef('2023-05-15', 0), StrToDateDef('2024-05-15', 0), 0)", "0;0;1");
        row("FirstdayOfNextMonth", "DateToStr(FirstdayOfNextMonth(StrToDateDef('2024-12-15', 0)))", "2025-01-01");
        row("FirstdayOfPrevMonth", "DateToStr(FirstdayOfPrevMonth(StrToDateDef('2024-01-15', 0)))", "2023-12-01");
        row("LastDayOfPrevMonth", "DateToStr(LastDayOfPrevMonth(StrToDateDef('2024-03-15', 0)))", "2024-02-29");
        row("IncDay", "DateToStr(IncDay(StrToDateDef('2024-02-28', 0), 2))", "2024-03-01");
        row("IsRangeDate", "IsRangeDate(StrToDateDef('2024-01-01', 0), StrToDateDef('2024-12-31', 0), StrToDateDef('2024-06-01', 0))", "True");
        row("ValidDate", "ValidDate('2024-13-01')", "False");
        row("IsLeapYear 1900", "IsLeapYear(1900)", "False");
        row("IsLeapYear 2000", "IsLeapYear(2000)", "True");
        row("Swap", "Swap(a, b)", "0");
        row("Ord empty", "Ord('')", "0");
        row("Ord A", "Ord('A')", "65");
        row("GetNumFromStr", "GetNumFromStr('a1.2b', False)", "1.2");
        row("GetNumFromStr hex", "GetNumFromStr('x1fz', True)", "1F");
        row("StrToGBText", "StrToGBText('A 1.')", "Ａ　１。");
        row("GBTextToStr", "GBTextToStr('Ａ　１。')", "A 1.");
        row("GBTextToStr full stop stays", "GBTextToStr('．')", "．");
    }
    void functions()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QCOMPARE(eval(expression), expected);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("count not a number") << "LeftCopy('abc', 'abc')";
        QTest::newRow("IncDate spec missing a word") << "IncDate(1, '1;2')";
        QTest::newRow("StrToInt trailing") << "StrToInt('12 ')";
        QTest::newRow("month 13") << "DaysPefronth(2024, 13)";
        QTest::newRow("month 0") << "DaysPefronth(2024, 0)";
        QTest::newRow("absurd Replicate") << "Replicate('abc', 100000000)";
        QTest::newRow("absurd PadLeft") << "PadLeft('a', 2000000000, '0')";
        QTest::newRow("absurd PadCenter") << "PadCenter('a', 2000000000, '0')";
    }
    void refusals()
    {
        QFETCH(QString, expression);
        QVERIFY_THROWS_EXCEPTION(Error, eval(expression));
    }

    void catalogueKeepsTheNamesAndOrder()
    {
        AddinFunctionLibrary library;
        const auto catalogue = library.catalogue();
        QCOMPARE(catalogue.size(), 51);
        QCOMPARE(catalogue.first().description.section(QLatin1Char('|'), 0, 0),
                 QStringLiteral("WordPosition(<Value>,<String>,<Char>)"));
        QCOMPARE(library.functionNumber(QStringLiteral("DaysPefronth")), 34);
        QCOMPARE(catalogue[34].name, QStringLiteral("DaysPefronth"));
        QCOMPARE(catalogue[47].description, QStringLiteral(" 将阿拉伯数字(<Number>) 转成中文数字字串"));
        QCOMPARE(catalogue[47].category, QStringLiteral("字符串"));
        QCOMPARE(library.functionNumber(QStringLiteral("nosuch")), -1);
        // the designer lists them through the registry
        bool listed = false;
        for (const auto &f : report::FunctionRegistry::global().catalogue())
            listed = listed || f.name == QLatin1String("CurrToBigNum");
        QVERIFY(listed);
    }
};

QTEST_MAIN(TestAddin)
#include "tst_addin.moc"
