#include "Expression.h"

#include "Error.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace folioman::report {

struct Node
{
    enum Kind { Literal, Name, Call, Unary, Binary } kind = Literal;
    QVariant value;                    // Literal
    QString name;                      // Name, Call (upper-cased for calls), operator
    QList<std::shared_ptr<const Node>> args;
    QList<QString> argTexts;           // Call: the arguments as written
};

namespace {

using NodePtr = std::shared_ptr<const Node>;

[[noreturn]] void fail(const QString &what) { throw Error(what); }

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#')
        || c == QLatin1Char('.');
}

class Parser
{
public:
    explicit Parser(const QString &text, int depth = 0) : m_s(text), m_depth(depth) {}

    NodePtr parse()
    {
        NodePtr n = relation();
        skip();
        if (m_i < m_s.size())
            error(QStringLiteral("多余的内容"));
        return n;
    }

private:
    [[noreturn]] void error(const QString &what) const
    {
        fail(QStringLiteral("表达式错误：%1（“%2”的第 %3 个字符）").arg(what, m_s).arg(m_i + 1));
    }

    void skip()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }

    // A keyword operator (div, mod, and, or, not) as a whole word.
    bool word(const char *w)
    {
        skip();
        const QLatin1String lw(w);
        if (m_s.mid(m_i, lw.size()).compare(lw, Qt::CaseInsensitive) != 0)
            return false;
        const int end = m_i + int(lw.size());
        if (end < m_s.size() && isNameChar(m_s[end]))
            return false;
        m_i = end;
        return true;
    }

    bool sym(const char *t)
    {
        skip();
        const QLatin1String lt(t);
        if (!m_s.mid(m_i, lt.size()).startsWith(lt))
            return false;
        m_i += int(lt.size());
        return true;
    }

    static NodePtr binary(const QString &op, NodePtr a, NodePtr b)
    {
        auto n = std::make_shared<Node>();
        n->kind = Node::Binary;
        n->name = op;
        n->args = {std::move(a), std::move(b)};
        return n;
    }

    NodePtr relation()
    {
        NodePtr a = simple();
        for (const char *op : {"<>", "<=", ">=", "=", "<", ">"})
            if (sym(op))
                return binary(QLatin1String(op), a, simple());
        return a;
    }

    NodePtr simple()
    {
        NodePtr a = term();
        for (;;) {
            if (sym("+"))
                a = binary(QStringLiteral("+"), a, term());
            else if (sym("-"))
                a = binary(QStringLiteral("-"), a, term());
            else if (word("or"))
                a = binary(QStringLiteral("or"), a, term());
            else
                return a;
        }
    }

    NodePtr term()
    {
        NodePtr a = factor();
        for (;;) {
            if (sym("*"))
                a = binary(QStringLiteral("*"), a, factor());
            else if (sym("/"))
                a = binary(QStringLiteral("/"), a, factor());
            else if (word("div"))
                a = binary(QStringLiteral("div"), a, factor());
            else if (word("mod"))
                a = binary(QStringLiteral("mod"), a, factor());
            else if (word("and"))
                a = binary(QStringLiteral("and"), a, factor());
            else
                return a;
        }
    }

    NodePtr unary(const QString &op, NodePtr a)
    {
        auto n = std::make_shared<Node>();
        n->kind = Node::Unary;
        n->name = op;
        n->args = {std::move(a)};
        return n;
    }

    NodePtr factor()
    {
        if (++m_depth > 200)
            error(QStringLiteral("嵌套过深"));
        NodePtr n = primary();
        --m_depth;
        return n;
    }

    NodePtr primary()
    {
        skip();
        if (m_i >= m_s.size())
            error(QStringLiteral("缺少操作数"));
        if (word("not"))
            return unary(QStringLiteral("not"), factor());
        if (sym("-"))
            return unary(QStringLiteral("-"), factor());
        if (sym("+"))
            return factor();
        if (sym("(")) {
            NodePtr n = relation();
            if (!sym(")"))
                error(QStringLiteral("缺少 )"));
            return n;
        }
        const QChar c = m_s[m_i];
        auto n = std::make_shared<Node>();
        if (c == QLatin1Char('\'')) {
            QString text;
            for (++m_i;; ++m_i) {
                if (m_i >= m_s.size())
                    error(QStringLiteral("文字缺少结束的单引号"));
                if (m_s[m_i] == QLatin1Char('\'')) {
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        ++m_i;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                text += m_s[m_i];
            }
            n->value = text;
            return n;
        }
        if (c.isDigit()) {
            const int start = m_i;
            while (m_i < m_s.size() && m_s[m_i].isDigit())
                ++m_i;
            bool real = false;
            if (m_i + 1 < m_s.size() && m_s[m_i] == QLatin1Char('.') && m_s[m_i + 1].isDigit()) {
                real = true;
                for (++m_i; m_i < m_s.size() && m_s[m_i].isDigit(); ++m_i) {}
            }
            const QString digits = m_s.mid(start, m_i - start);
            bool ok = false;
            if (!real) {
                const qlonglong v = digits.toLongLong(&ok);
                if (ok) {
                    n->value = v;
                    return n;
                }
            }
            n->value = digits.toDouble(&ok);
            return n;
        }
        if (c == QLatin1Char('[')) {
            const int start = ++m_i;
            int depth = 1;
            bool quoted = false;
            for (; m_i < m_s.size(); ++m_i) {
                const QChar d = m_s[m_i];
                if (d == QLatin1Char('\''))
                    quoted = !quoted;
                else if (!quoted && d == QLatin1Char('['))
                    ++depth;
                else if (!quoted && d == QLatin1Char(']') && --depth == 0)
                    break;
            }
            if (m_i >= m_s.size())
                error(QStringLiteral("缺少 ]"));
            const QString inner = m_s.mid(start, m_i - start).trimmed();
            ++m_i;
            bool plain = !inner.isEmpty();
            for (QChar d : inner)
                if (!isNameChar(d) && d != QLatin1Char(' ') && d != QLatin1Char('"'))
                    plain = false;
            if (plain) {
                n->kind = Node::Name;
                n->name = inner;
                n->name.remove(QLatin1Char('"'));
                return n;
            }
            return Parser(inner, m_depth).parse();
        }
        if (isNameStart(c)) {
            const int start = m_i;
            while (m_i < m_s.size() && isNameChar(m_s[m_i]))
                ++m_i;
            const QString name = m_s.mid(start, m_i - start);
            if (sym("(")) {
                n->kind = Node::Call;
                n->name = name.toUpper();
                skip();
                if (!sym(")")) {
                    for (;;) {
                        skip();
                        const int argStart = m_i;
                        n->args.append(relation());
                        n->argTexts.append(m_s.mid(argStart, m_i - argStart).trimmed());
                        if (sym(")"))
                            break;
                        if (!sym(","))
                            error(QStringLiteral("参数之间缺少逗号"));
                    }
                }
                return n;
            }
            if (name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                n->value = true;
                return n;
            }
            if (name.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                n->value = false;
                return n;
            }
            n->kind = Node::Name;
            n->name = name;
            return n;
        }
        error(QStringLiteral("无法识别的字符 %1").arg(c));
    }

    QString m_s;
    int m_i = 0;
    int m_depth = 0;
};

NodePtr parsed(const QString &text)
{
    // Memos are evaluated once per record: parse each text once.
    static QHash<QString, NodePtr> cache;
    auto it = cache.constFind(text);
    if (it != cache.constEnd())
        return *it;
    NodePtr n = Parser(text).parse();
    if (cache.size() > 5000)
        cache.clear();
    cache.insert(text, n);
    return n;
}

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isDate(const QVariant &v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// Date arithmetic in days, as a date-time value counts them.
QVariant addDays(const QVariant &date, double days)
{
    QDateTime d = date.typeId() == QMetaType::QDate ? date.toDate().startOfDay() : date.toDateTime();
    d = d.addMSecs(qint64(std::llround(days * 86400000.0)));
    if (date.typeId() == QMetaType::QDate && d.time() == QTime(0, 0))
        return d.date();
    return d;
}

QVariant eval(const Node &n, Context &ctx);

QVariant binaryOp(const Node &n, Context &ctx)
{
    const QString &op = n.name;
    if (op == QLatin1String("and")) {
        const QVariant a = eval(*n.args[0], ctx);
        if (isInteger(a)) {
            const QVariant b = eval(*n.args[1], ctx);
            if (isInteger(b))
                return a.toLongLong() & b.toLongLong();
            return valueToBool(a) && valueToBool(b);
        }
        return valueToBool(a) && valueToBool(eval(*n.args[1], ctx));
    }
    if (op == QLatin1String("or")) {
        const QVariant a = eval(*n.args[0], ctx);
        if (isInteger(a)) {
            const QVariant b = eval(*n.args[1], ctx);
            if (isInteger(b))
                return a.toLongLong() | b.toLongLong();
            return valueToBool(a) || valueToBool(b);
        }
        return valueToBool(a) || valueToBool(eval(*n.args[1], ctx));
    }
    const QVariant a = eval(*n.args[0], ctx);
    const QVariant b = eval(*n.args[1], ctx);
    if (op == QLatin1String("+")) {
        if (isDate(a) && isNumeric(b))
            return addDays(a, valueToNumber(b));
        if (isNumeric(a) && isNumeric(b)) {
            if (isInteger(a) && isInteger(b))
                return a.toLongLong() + b.toLongLong();
            return a.toDouble() + b.toDouble();
        }
        return valueToText(a) + valueToText(b);
    }
    if (op == QLatin1String("-")) {
        if (isDate(a) && isNumeric(b))
            return addDays(a, -valueToNumber(b));
        if (isDate(a) && isDate(b)) {
            const QDateTime x = a.toDateTime(), y = b.toDateTime();
            return y.msecsTo(x) / 86400000.0;
        }
        if (isInteger(a) && isInteger(b))
            return a.toLongLong() - b.toLongLong();
        return valueToNumber(a) - valueToNumber(b);
    }
    if (op == QLatin1String("*")) {
        if (isInteger(a) && isInteger(b))
            return a.toLongLong() * b.toLongLong();
        return valueToNumber(a) * valueToNumber(b);
    }
    if (op == QLatin1String("/")) {
        const double d = valueToNumber(b);
        if (d == 0)
            fail(QStringLiteral("表达式错误：除数为零"));
        return valueToNumber(a) / d;
    }
    if (op == QLatin1String("div") || op == QLatin1String("mod")) {
        const double x = valueToNumber(a), y = valueToNumber(b);
        if (x != std::trunc(x) || y != std::trunc(y))
            fail(QStringLiteral("表达式错误：div 和 mod 只用于整数"));
        const qint64 i = qint64(x), j = qint64(y);
        if (j == 0)
            fail(QStringLiteral("表达式错误：除数为零"));
        return op == QLatin1String("div") ? i / j : i % j;
    }
    // comparison: numbers when both sides are numbers (or number texts against a number),
    // dates as dates, texts otherwise
    int cmp = 0;
    bool ok1 = true, ok2 = true;
    if (isDate(a) && isDate(b)) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        cmp = x < y ? -1 : (y < x ? 1 : 0);
    } else if ((isNumeric(a) || isNumeric(b))
               && (valueToText(a).toDouble(&ok1), valueToText(b).toDouble(&ok2), ok1 && ok2)) {
        const double x = valueToNumber(a), y = valueToNumber(b);
        cmp = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        cmp = QString::compare(valueToText(a), valueToText(b));
        cmp = cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
    }
    if (op == QLatin1String("="))
        return cmp == 0;
    if (op == QLatin1String("<>"))
        return cmp != 0;
    if (op == QLatin1String("<"))
        return cmp < 0;
    if (op == QLatin1String(">"))
        return cmp > 0;
    if (op == QLatin1String("<="))
        return cmp <= 0;
    return cmp >= 0;
}

QVariant eval(const Node &n, Context &ctx)
{
    switch (n.kind) {
    case Node::Literal:
        return n.value;
    case Node::Name: {
        QVariant v;
        if (!ctx.resolve(n.name, v))
            fail(QStringLiteral("表达式错误：未知的变量或字段 %1").arg(n.name));
        return v;
    }
    case Node::Unary: {
        const QVariant a = eval(*n.args[0], ctx);
        if (n.name == QLatin1String("not"))
            return isInteger(a) ? QVariant(~a.toLongLong()) : QVariant(!valueToBool(a));
        if (isInteger(a))
            return -a.toLongLong();
        return -valueToNumber(a);
    }
    case Node::Binary:
        return binaryOp(n, ctx);
    case Node::Call: {
        QVariant result;
        const Arguments args(&n.argTexts, &n.args, ctx);
        if (!FunctionRegistry::global().call(n.name, args, result))
            fail(QStringLiteral("表达式错误：未知的函数 %1").arg(n.name));
        return result;
    }
    }
    return {};
}

// ---- the engine's own functions ----

QString delphiDateFormatToQt(const QString &f)
{
    // yyyy yy mm m dd d hh h nn n ss s, and "text" or 'text' as literal
    QString out;
    bool afterHour = false;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        int run = 1;
        while (i + run < f.size() && f[i + run].toLower() == c)
            ++run;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = f.indexOf(f[i], i + 1);
            const QString lit = f.mid(i + 1, end < 0 ? -1 : end - i - 1);
            out += QLatin1Char('\'') + QString(lit).replace(QLatin1Char('\''), QLatin1String("''"))
                + QLatin1Char('\'');
            i = end < 0 ? int(f.size()) : end + 1;
            continue;
        }
        if (c == QLatin1Char('y'))
            out += run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
        else if (c == QLatin1Char('m'))
            out += afterHour ? QString(QLatin1Char('m')).repeated(qMin(run, 2))
                             : QString(QLatin1Char('M')).repeated(qMin(run, 4));
        else if (c == QLatin1Char('d'))
            out += QString(QLatin1Char('d')).repeated(qMin(run, 4));
        else if (c == QLatin1Char('h'))
            out += QString(QLatin1Char('h')).repeated(qMin(run, 2));
        else if (c == QLatin1Char('n'))
            out += QString(QLatin1Char('m')).repeated(qMin(run, 2));
        else if (c == QLatin1Char('s'))
            out += QString(QLatin1Char('s')).repeated(qMin(run, 2));
        else if (c.isLetter())
            out += QLatin1Char('\'') + f.mid(i, run) + QLatin1Char('\'');
        else
            out += f.mid(i, run);
        afterHour = (c == QLatin1Char('h')) || (afterHour && !c.isLetter());
        i += run;
    }
    return out;
}

QString formatNumber(double v, const QString &f)
{
    // #,##0.00 style: digits after the point from the zeros and hashes there, thousands
    // separators when a comma stands in the integer part, a minimum of integer digits from
    // the zeros before the point.
    const int point = f.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? f : f.left(point);
    const QString fracPart = point < 0 ? QString() : f.mid(point + 1);
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = minFrac + int(fracPart.count(QLatin1Char('#')));
    const bool group = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    QString digits = QString::number(std::fabs(v), 'f', maxFrac);
    if (maxFrac > minFrac && digits.contains(QLatin1Char('.'))) {
        while (digits.endsWith(QLatin1Char('0')) && digits.size() - digits.indexOf(QLatin1Char('.')) - 1 > minFrac)
            digits.chop(1);
        if (digits.endsWith(QLatin1Char('.')))
            digits.chop(1);
    }
    const int dot = digits.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? digits : digits.left(dot);
    const QString frac = dot < 0 ? QString() : digits.mid(dot);
    if (whole == QLatin1String("0") && minInt == 0 && !frac.isEmpty())
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (group)
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    const bool negative = v < 0 && (whole + frac).contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative ? QStringLiteral("-") : QString()) + whole + frac;
}

class BuiltinFunctions final : public FunctionLibrary
{
public:
    QList<FunctionInfo> catalogue() const override
    {
        const QString s = QStringLiteral("字符串"), m = QStringLiteral("数学"),
                      d = QStringLiteral("日期/时间"), o = QStringLiteral("其它"),
                      a = QStringLiteral("统计");
        return {
            {QStringLiteral("IF"), o, QStringLiteral("IF(<Condition>,<Value1>,<Value2>)|条件成立时取 <Value1>，否则取 <Value2>.")},
            {QStringLiteral("STR"), s, QStringLiteral("STR(<Value>)|把数转成字符串.")},
            {QStringLiteral("UPPERCASE"), s, QStringLiteral("UPPERCASE(<String>)|转成大写.")},
            {QStringLiteral("LOWERCASE"), s, QStringLiteral("LOWERCASE(<String>)|转成小写.")},
            {QStringLiteral("COPY"), s, QStringLiteral("COPY(<String>,<From>,<Count>)|取子字符串.")},
            {QStringLiteral("LENGTH"), s, QStringLiteral("LENGTH(<String>)|字符串的长度.")},
            {QStringLiteral("TRIM"), s, QStringLiteral("TRIM(<String>)|去掉首尾的空格.")},
            {QStringLiteral("POS"), s, QStringLiteral("POS(<SubStr>,<String>)|子字符串的位置, 没有时为 0.")},
            {QStringLiteral("FORMATFLOAT"), s, QStringLiteral("FORMATFLOAT(<Format>,<Number>)|按格式显示数.")},
            {QStringLiteral("FORMATDATETIME"), s, QStringLiteral("FORMATDATETIME(<Format>,<Date>)|按格式显示日期时间.")},
            {QStringLiteral("INT"), m, QStringLiteral("INT(<Number>)|整数部分.")},
            {QStringLiteral("FRAC"), m, QStringLiteral("FRAC(<Number>)|小数部分.")},
            {QStringLiteral("ROUND"), m, QStringLiteral("ROUND(<Number>)|舍入到整数, 两数正中时取偶数.")},
            {QStringLiteral("DATE"), d, QStringLiteral("DATE|今天的日期.")},
            {QStringLiteral("TIME"), d, QStringLiteral("TIME|现在的时间.")},
            {QStringLiteral("SUM"), a, QStringLiteral("SUM(<Expression>)|带区范围内各记录之和.")},
            {QStringLiteral("COUNT"), a, QStringLiteral("COUNT(<Expression>)|带区范围内的记录数.")},
            {QStringLiteral("AVG"), a, QStringLiteral("AVG(<Expression>)|带区范围内的平均值.")},
            {QStringLiteral("MIN"), a, QStringLiteral("MIN(<Expression>)|带区范围内的最小值.")},
            {QStringLiteral("MAX"), a, QStringLiteral("MAX(<Expression>)|带区范围内的最大值.")},
        };
    }

    bool call(const QString &name, const Arguments &args, QVariant &r) override
    {
        auto need = [&](int n) {
            if (args.count() != n)
                fail(QStringLiteral("表达式错误：函数 %1 需要 %2 个参数").arg(name).arg(n));
        };
        if (name == QLatin1String("IF")) {
            need(3);
            r = valueToBool(args.value(0)) ? args.value(1) : args.value(2);
        } else if (name == QLatin1String("STR")) {
            need(1);
            r = valueToText(args.value(0));
        } else if (name == QLatin1String("UPPERCASE")) {
            need(1);
            r = args.string(0).toUpper();
        } else if (name == QLatin1String("LOWERCASE")) {
            need(1);
            r = args.string(0).toLower();
        } else if (name == QLatin1String("COPY")) {
            need(3);
            const int from = args.integer(1), count = args.integer(2);
            r = count < 1 ? QString() : args.string(0).mid(qMax(from, 1) - 1, count);
        } else if (name == QLatin1String("LENGTH")) {
            need(1);
            r = qint64(args.string(0).size());
        } else if (name == QLatin1String("TRIM")) {
            need(1);
            r = args.string(0).trimmed();
        } else if (name == QLatin1String("POS")) {
            need(2);
            r = qint64(args.string(1).indexOf(args.string(0)) + 1);
        } else if (name == QLatin1String("FORMATFLOAT")) {
            need(2);
            r = formatNumber(args.number(1), args.string(0));
        } else if (name == QLatin1String("FORMATDATETIME")) {
            need(2);
            r = formatValue(args.value(1), args.string(0));
        } else if (name == QLatin1String("INT")) {
            need(1);
            r = qint64(std::trunc(args.number(0)));
        } else if (name == QLatin1String("FRAC")) {
            need(1);
            const double x = args.number(0);
            r = x - std::trunc(x);
        } else if (name == QLatin1String("ROUND")) {
            need(1);
            r = qint64(std::nearbyint(args.number(0))); // halves to the even neighbour
        } else if (name == QLatin1String("DATE")) {
            need(0);
            r = QDate::currentDate();
        } else if (name == QLatin1String("TIME")) {
            need(0);
            r = QTime::currentTime();
        } else if (name == QLatin1String("SUM") || name == QLatin1String("COUNT")
                   || name == QLatin1String("AVG") || name == QLatin1String("MIN")
                   || name == QLatin1String("MAX")) {
            if (args.count() > 1)
                need(1);
            if (!args.context().aggregate(name, args.text(0), r))
                fail(QStringLiteral("表达式错误：%1 只能用在数据带区的页脚或汇总中").arg(name));
        } else {
            return false;
        }
        return true;
    }
};

} // namespace

bool Context::aggregate(const QString &, const QString &, QVariant &) { return false; }

QVariant Arguments::value(int i) const
{
    if (i >= count())
        return QString();
    return eval(*m_nodes->at(i), m_context);
}

int Arguments::integer(int i) const
{
    const double d = number(i);
    if (d != std::trunc(d) || d < INT_MIN || d > INT_MAX)
        fail(QStringLiteral("表达式错误：“%1”不是整数").arg(valueToText(value(i))));
    return int(d);
}

QVariant evaluate(const QString &expression, Context &context)
{
    return eval(*parsed(expression), context);
}

QString expandText(const QString &memo, Context &context, const QString &format)
{
    if (!memo.contains(QLatin1Char('[')))
        return memo;
    QString out;
    out.reserve(memo.size());
    for (int i = 0; i < memo.size();) {
        if (memo[i] != QLatin1Char('[')) {
            out += memo[i++];
            continue;
        }
        int depth = 0, j = i;
        bool quoted = false;
        for (; j < memo.size(); ++j) {
            const QChar c = memo[j];
            if (c == QLatin1Char('\''))
                quoted = !quoted;
            else if (!quoted && c == QLatin1Char('['))
                ++depth;
            else if (!quoted && c == QLatin1Char(']') && --depth == 0)
                break;
        }
        if (j >= memo.size()) { // an unclosed bracket is plain text
            out += memo.mid(i);
            break;
        }
        const QVariant v = evaluate(memo.mid(i, j - i + 1), context);
        out += format.isEmpty() ? valueToText(v) : formatValue(v, format);
        i = j + 1;
    }
    return out;
}

QString valueToText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        return d.time() == QTime(0, 0) ? d.date().toString(QStringLiteral("yyyy-MM-dd"))
                                       : d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return v.toString();
    }
}

double valueToNumber(const QVariant &v)
{
    if (isNumeric(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::UnknownType)
        return 0;
    const QString t = valueToText(v).trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        fail(QStringLiteral("表达式错误：“%1”不是数").arg(t));
    return d;
}

bool valueToBool(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumeric(v))
        return v.toDouble() != 0;
    const QString t = valueToText(v).trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("是"))
        return true;
    if (t.isEmpty() || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("否"))
        return false;
    return valueToNumber(v) != 0;
}

QString formatValue(const QVariant &v, const QString &format)
{
    if (format.isEmpty() || !v.isValid())
        return valueToText(v);
    if (isDate(v) || v.typeId() == QMetaType::QTime) {
        const QString qt = delphiDateFormatToQt(format);
        if (v.typeId() == QMetaType::QTime)
            return v.toTime().toString(qt);
        return v.toDateTime().toString(qt);
    }
    bool ok = isNumeric(v) && v.typeId() != QMetaType::Bool;
    double d = ok ? v.toDouble() : valueToText(v).trimmed().toDouble(&ok);
    if (ok && (format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#'))))
        return formatNumber(d, format);
    return valueToText(v);
}

FunctionRegistry &FunctionRegistry::global()
{
    static FunctionRegistry registry = [] {
        FunctionRegistry r;
        r.add(std::make_shared<BuiltinFunctions>());
        return r;
    }();
    return registry;
}

void FunctionRegistry::add(std::shared_ptr<FunctionLibrary> library)
{
    if (library && !m_libraries.contains(library))
        m_libraries.append(std::move(library));
}

void FunctionRegistry::remove(const FunctionLibrary *library)
{
    m_libraries.removeIf([library](const auto &l) { return l.get() == library; });
}

bool FunctionRegistry::call(const QString &name, const Arguments &args, QVariant &result) const
{
    const QString upper = name.toUpper();
    for (const auto &lib : m_libraries)
        if (lib->call(upper, args, result))
            return true;
    return false;
}

QList<FunctionInfo> FunctionRegistry::catalogue() const
{
    QList<FunctionInfo> all;
    for (const auto &lib : m_libraries)
        all += lib->catalogue();
    return all;
}

} // namespace folioman::report
