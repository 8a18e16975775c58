#include "FilterExpr.h"

#include "Error.h"

#include <QDateTime>

namespace folioman::data {

namespace {

class Parser
{
public:
    Parser(const QString &text, const QList<FieldDef> &fields) : s(text), defs(fields) {}

    std::unique_ptr<FilterExpr> parseAll()
    {
        auto e = parseOr();
        skipSpace();
        if (pos < s.size())
            fail(QStringLiteral("unexpected text"));
        return e;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw Error(QStringLiteral("过滤条件无效: %1 at position %2 in \"%3\"").arg(what).arg(pos + 1).arg(s));
    }

    void skipSpace()
    {
        while (pos < s.size() && s.at(pos).isSpace())
            ++pos;
    }

    bool keyword(const char *word)
    {
        skipSpace();
        const QLatin1String w(word);
        if (s.mid(pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = pos + w.size();
        if (end < s.size() && (s.at(end).isLetterOrNumber() || s.at(end) == QLatin1Char('_')))
            return false;
        pos = end;
        return true;
    }

    bool symbol(const char *sym)
    {
        skipSpace();
        const QLatin1String w(sym);
        if (s.mid(pos, w.size()) != w)
            return false;
        pos += w.size();
        return true;
    }

    std::unique_ptr<FilterExpr> node(FilterExpr::Op op)
    {
        auto e = std::make_unique<FilterExpr>();
        e->op = op;
        return e;
    }

    std::unique_ptr<FilterExpr> parseOr()
    {
        auto left = parseAnd();
        while (keyword("or")) {
            auto n = node(FilterExpr::Op::Or);
            n->children.push_back(std::move(left));
            n->children.push_back(parseAnd());
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<FilterExpr> parseAnd()
    {
        auto left = parseFactor();
        while (keyword("and")) {
            auto n = node(FilterExpr::Op::And);
            n->children.push_back(std::move(left));
            n->children.push_back(parseFactor());
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<FilterExpr> parseFactor()
    {
        if (keyword("not")) {
            auto n = node(FilterExpr::Op::Not);
            n->children.push_back(parseFactor());
            return n;
        }
        if (symbol("(")) {
            auto e = parseOr();
            if (!symbol(")"))
                fail(QStringLiteral("\")\" expected"));
            return e;
        }
        return parseCondition();
    }

    int parseField()
    {
        skipSpace();
        QString name;
        if (symbol("[")) {
            const qsizetype end = s.indexOf(QLatin1Char(']'), pos);
            if (end < 0)
                fail(QStringLiteral("\"]\" expected"));
            name = s.mid(pos, end - pos);
            pos = end + 1;
        } else {
            const qsizetype start = pos;
            while (pos < s.size() && (s.at(pos).isLetterOrNumber() || s.at(pos) == QLatin1Char('_')))
                ++pos;
            name = s.mid(start, pos - start);
        }
        if (name.isEmpty())
            fail(QStringLiteral("field name expected"));
        for (int i = 0; i < defs.size(); ++i)
            if (defs.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        fail(QStringLiteral("unknown field \"%1\"").arg(name));
    }

    QVariant parseLiteral()
    {
        skipSpace();
        if (symbol("'")) {
            QString text;
            for (;;) {
                if (pos >= s.size())
                    fail(QStringLiteral("unterminated text"));
                const QChar c = s.at(pos++);
                if (c == QLatin1Char('\'')) {
                    if (pos < s.size() && s.at(pos) == QLatin1Char('\'')) {
                        text += c;
                        ++pos;
                        continue;
                    }
                    return text;
                }
                text += c;
            }
        }
        const qsizetype start = pos;
        if (pos < s.size() && (s.at(pos) == QLatin1Char('-') || s.at(pos) == QLatin1Char('+')))
            ++pos;
        while (pos < s.size() && (s.at(pos).isDigit() || s.at(pos) == QLatin1Char('.')))
            ++pos;
        bool ok = false;
        const double d = s.mid(start, pos - start).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("value expected"));
        return d;
    }

    std::unique_ptr<FilterExpr> parseCondition()
    {
        const int field = parseField();
        if (keyword("is")) {
            const bool negate = keyword("not");
            if (!keyword("null"))
                fail(QStringLiteral("NULL expected"));
            auto n = node(negate ? FilterExpr::Op::NotNull : FilterExpr::Op::IsNull);
            n->field = field;
            return n;
        }
        FilterExpr::Op op;
        if (keyword("like"))
            op = FilterExpr::Op::Like;
        else if (symbol("<>"))
            op = FilterExpr::Op::Ne;
        else if (symbol("<="))
            op = FilterExpr::Op::Le;
        else if (symbol(">="))
            op = FilterExpr::Op::Ge;
        else if (symbol("="))
            op = FilterExpr::Op::Eq;
        else if (symbol("<"))
            op = FilterExpr::Op::Lt;
        else if (symbol(">"))
            op = FilterExpr::Op::Gt;
        else
            fail(QStringLiteral("comparison expected"));
        auto n = node(op);
        n->field = field;
        n->literal = parseLiteral();
        return n;
    }

    const QString &s;
    const QList<FieldDef> &defs;
    qsizetype pos = 0;
};

QString textOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: return v.toString();
    }
}

// < 0, 0, > 0; a number literal compares numerically, a text literal by text.
int compareTo(const QVariant &value, const QVariant &literal, bool ci)
{
    if (literal.typeId() == QMetaType::Double) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        const double l = literal.toDouble();
        if (ok)
            return d < l ? -1 : (d > l ? 1 : 0);
    }
    return textOf(value).compare(literal.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

bool likeAt(const QString &t, qsizetype ti, const QString &p, qsizetype pi, bool ci)
{
    while (pi < p.size()) {
        const QChar pc = p.at(pi);
        if (pc == QLatin1Char('%')) {
            while (pi < p.size() && p.at(pi) == QLatin1Char('%'))
                ++pi;
            if (pi == p.size())
                return true;
            for (qsizetype k = ti; k <= t.size(); ++k)
                if (likeAt(t, k, p, pi, ci))
                    return true;
            return false;
        }
        if (ti >= t.size())
            return false;
        if (pc != QLatin1Char('_')) {
            const QChar tc = t.at(ti);
            if (ci ? tc.toCaseFolded() != pc.toCaseFolded() : tc != pc)
                return false;
        }
        ++ti;
        ++pi;
    }
    return ti == t.size();
}

} // namespace

bool likeMatch(const QString &text, const QString &pattern, bool caseInsensitive)
{
    return likeAt(text, 0, pattern, 0, caseInsensitive);
}

std::shared_ptr<FilterExpr> FilterExpr::parse(const QString &text, const QList<FieldDef> &fields)
{
    Parser p(text, fields);
    return std::shared_ptr<FilterExpr>(p.parseAll().release());
}

bool FilterExpr::matches(const std::function<QVariant(int)> &valueOf, bool ci) const
{
    switch (op) {
    case Op::And: return children[0]->matches(valueOf, ci) && children[1]->matches(valueOf, ci);
    case Op::Or: return children[0]->matches(valueOf, ci) || children[1]->matches(valueOf, ci);
    case Op::Not: return !children[0]->matches(valueOf, ci);
    default: break;
    }
    const QVariant v = valueOf(field);
    const bool isNull = !v.isValid() || v.isNull();
    if (op == Op::IsNull)
        return isNull;
    if (op == Op::NotNull)
        return !isNull;
    if (isNull)
        return false; // as in SQL: a Null compares with nothing
    switch (op) {
    case Op::Like: return likeMatch(textOf(v), literal.toString(), ci);
    case Op::Eq: return compareTo(v, literal, ci) == 0;
    case Op::Ne: return compareTo(v, literal, ci) != 0;
    case Op::Lt: return compareTo(v, literal, ci) < 0;
    case Op::Gt: return compareTo(v, literal, ci) > 0;
    case Op::Le: return compareTo(v, literal, ci) <= 0;
    case Op::Ge: return compareTo(v, literal, ci) >= 0;
    default: return false;
    }
}

} // namespace folioman::data
