#include "ConsoleLog.h"

#include "Connection.h"
#include "Error.h"
#include "Password.h"
#include "SqlScript.h"

#include <QList>

namespace folioman::admin {

using mysql::Connection;

ConsoleSession &AdminAccount()
{
    static ConsoleSession session;
    return session;
}

LoginOutcome consoleLogin(Connection &c, const QString &user, const QString &password, ConsoleSession &session)
{
    if (kit::containsNul(user) || kit::containsNul(password))
        return LoginOutcome::Invalid;
    const auto found = c.query(QStringLiteral("SELECT row_id, user_pw, user_oper, user_able, user_name FROM dboper WHERE user_name=")
                               + c.quote(user));
    if (found.rows.isEmpty())
        return LoginOutcome::Invalid;
    const auto &row = found.rows.first();
    const kit::PasswordCheck check = kit::checkPassword(password, row.value(1).toString());
    if (check == kit::PasswordCheck::Mismatch)
        return LoginOutcome::Invalid;
    if (check == kit::PasswordCheck::MatchRehash)
        c.execute(QStringLiteral("UPDATE dboper SET user_pw=%1 WHERE row_id=%2")
                      .arg(c.quote(kit::hashPassword(password)))
                      .arg(row.value(0).toLongLong()));
    if ((row.value(3).toLongLong() & 1) == 0)
        return LoginOutcome::NotAdmin;
    session.account = row.value(4).toString(); // as stored, whatever case was typed
    session.oper = row.value(2).toString();
    writeConsoleLog(c, session, QStringLiteral("后台登录"));
    return LoginOutcome::Ok;
}

QString loginRefusal(LoginOutcome outcome)
{
    switch (outcome) {
    case LoginOutcome::Invalid:
        return QStringLiteral("帐号或密码无效!");
    case LoginOutcome::NotAdmin:
        return QStringLiteral("该帐号无有管理员权限!");
    case LoginOutcome::Ok:
        break;
    }
    return {};
}

void writeConsoleLog(Connection &c, const ConsoleSession &session, const QString &event)
{
    if (!session.loggedOn())
        throw Error(QStringLiteral("管理员未登录"));
    c.execute(QStringLiteral(" INSERT INTO dbloginlog(id,user,oper,eventlog,sobook,visittime) VALUES (%1,%2,%3,%4,"
                             " 'folioman',NOW())")
                  .arg(c.quote(QString::fromLatin1(ConsoleId)), c.quote(session.account), c.quote(session.oper),
                       c.quote(event)));
}

namespace {

struct Token
{
    enum Kind { Word, Quoted, Literal, Symbol } kind;
    qsizetype start;
    qsizetype end; // one past
};

bool isWordChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('$') || ch == QLatin1Char('@')
           || ch == QLatin1Char('.');
}

QList<Token> tokenize(const QString &s)
{
    QList<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = s.at(i);
        if (ch.isSpace()) {
            ++i;
        } else if (ch == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            const qsizetype e = s.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e;
        } else if (ch == QLatin1Char('#')) {
            const qsizetype e = s.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e;
        } else if (ch == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            const qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (s.at(j) == QLatin1Char('\\') && ch != QLatin1Char('`')) {
                    j += 2;
                    continue;
                }
                if (s.at(j) == ch) {
                    if (j + 1 < n && s.at(j + 1) == ch) { // doubled quote
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, n);
            out.append({ch == QLatin1Char('`') ? Token::Quoted : Token::Literal, i, j});
            i = j;
        } else if (isWordChar(ch)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(s.at(j)))
                ++j;
            // x'..' and b'..' literals
            if (j - i == 1 && j < n && s.at(j) == QLatin1Char('\'')) {
                qsizetype e = s.indexOf(QLatin1Char('\''), j + 1);
                e = e < 0 ? n : e + 1;
                out.append({Token::Literal, i, e});
                i = e;
                continue;
            }
            out.append({ch.isDigit() ? Token::Literal : Token::Word, i, j});
            i = j;
        } else {
            qsizetype j = i + 1;
            if (ch == QLatin1Char(':') && j < n && s.at(j) == QLatin1Char('='))
                ++j;
            out.append({Token::Symbol, i, j});
            i = j;
        }
    }
    return out;
}

QStringView text(const QString &s, const Token &t)
{
    return QStringView(s).mid(t.start, t.end - t.start);
}

bool isPasswordColumn(const QString &s, const Token &t)
{
    QStringView v = text(s, t);
    if (t.kind == Token::Quoted)
        v = v.mid(1, v.size() - 2);
    else if (t.kind != Token::Word)
        return false;
    const qsizetype dot = v.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        v = v.mid(dot + 1);
    return v.compare(QLatin1String("user_pw"), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const QString &s, const QList<Token> &tokens, qsizetype k, QLatin1String sym)
{
    return k < tokens.size() && tokens[k].kind == Token::Symbol && text(s, tokens[k]) == sym;
}

// The end (exclusive token index) of the expression starting at k: up to the next ",", ")" or
// ";" at its own nesting level, or a keyword that ends an assignment.
qsizetype expressionEnd(const QString &s, const QList<Token> &tokens, qsizetype k)
{
    int depth = 0;
    for (; k < tokens.size(); ++k) {
        const Token &t = tokens[k];
        const QStringView v = text(s, t);
        if (t.kind == Token::Symbol) {
            if (v == QLatin1String("("))
                ++depth;
            else if (v == QLatin1String(")")) {
                if (depth == 0)
                    return k;
                --depth;
            } else if (depth == 0 && (v == QLatin1String(",") || v == QLatin1String(";")))
                return k;
        } else if (depth == 0 && t.kind == Token::Word
                   && (v.compare(QLatin1String("where"), Qt::CaseInsensitive) == 0
                       || v.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0
                       || v.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0
                       || v.compare(QLatin1String("limit"), Qt::CaseInsensitive) == 0
                       || v.compare(QLatin1String("order"), Qt::CaseInsensitive) == 0)) {
            return k;
        }
    }
    return k;
}

} // namespace

QString maskPasswords(const QString &sql)
{
    const QList<Token> tokens = tokenize(sql);
    QList<std::pair<qsizetype, qsizetype>> masked; // character ranges to replace

    auto maskExpression = [&](qsizetype from, qsizetype to) {
        if (from < to)
            masked.append({tokens[from].start, tokens[to - 1].end});
    };

    for (qsizetype k = 0; k < tokens.size(); ++k) {
        // user_pw = value, user_pw := value, user_pw <> value ...
        if (isPasswordColumn(sql, tokens[k]) && k + 1 < tokens.size() && tokens[k + 1].kind == Token::Symbol) {
            qsizetype v = k + 1;
            while (v < tokens.size() && tokens[v].kind == Token::Symbol
                   && QStringLiteral("=:=<>!").contains(text(sql, tokens[v]).at(0)))
                ++v;
            if (v > k + 1)
                maskExpression(v, expressionEnd(sql, tokens, v));
            continue;
        }
        // INSERT ... (a, user_pw, b) VALUES (x, y, z), (...)
        if (isSymbol(sql, tokens, k, QLatin1String("("))) {
            int position = -1;
            int column = 0;
            qsizetype j = k + 1;
            bool plainList = true;
            for (; j < tokens.size() && !isSymbol(sql, tokens, j, QLatin1String(")")); ++j) {
                if (isSymbol(sql, tokens, j, QLatin1String(",")))
                    ++column;
                else if (isPasswordColumn(sql, tokens[j]))
                    position = column;
                else if (tokens[j].kind != Token::Word && tokens[j].kind != Token::Quoted)
                    plainList = false;
            }
            if (!plainList || position < 0 || j + 1 >= tokens.size())
                continue;
            const QStringView keyword = text(sql, tokens[j + 1]);
            if (keyword.compare(QLatin1String("values"), Qt::CaseInsensitive) != 0
                && keyword.compare(QLatin1String("value"), Qt::CaseInsensitive) != 0)
                continue;
            qsizetype t = j + 2;
            while (isSymbol(sql, tokens, t, QLatin1String("("))) {
                qsizetype item = t + 1;
                for (int c = 0;; ++c) {
                    const qsizetype end = expressionEnd(sql, tokens, item);
                    if (c == position)
                        maskExpression(item, end);
                    if (!isSymbol(sql, tokens, end, QLatin1String(","))) {
                        item = end;
                        break;
                    }
                    item = end + 1;
                }
                t = item + 1; // past ")"
                if (!isSymbol(sql, tokens, t, QLatin1String(",")))
                    break;
                ++t;
            }
            k = j;
        }
    }
    if (masked.isEmpty())
        return sql;
    QString out;
    qsizetype at = 0;
    for (const auto &[from, to] : masked) {
        if (from < at)
            continue;
        out += QStringView(sql).mid(at, from - at);
        out += QLatin1String("'***'");
        at = to;
    }
    out += QStringView(sql).mid(at);
    return out;
}

void runConsoleScript(Connection &c, const ConsoleSession &session, const QString &script)
{
    mysql::runScript(c, script);
    writeConsoleLog(c, session, QStringLiteral("运行SQL:") + maskPasswords(script));
}

} // namespace folioman::admin
