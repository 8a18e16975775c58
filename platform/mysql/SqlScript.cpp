#include "SqlScript.h"

#include "Connection.h"
#include "SqlError.h"

namespace folioman::mysql {

namespace {

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
           || c == QLatin1Char('\f');
}

// A "DELIMITER x" line at the start of a statement: answers the new delimiter, or an empty
// string when the line is not such a command.
QString delimiterCommand(const QString &s, qsizetype pos, qsizetype &lineEnd)
{
    static const QLatin1String keyword("delimiter");
    if (s.size() - pos <= keyword.size() || s.mid(pos, keyword.size()).compare(keyword, Qt::CaseInsensitive) != 0
        || !isSpace(s.at(pos + keyword.size())))
        return {};
    lineEnd = s.indexOf(QLatin1Char('\n'), pos);
    if (lineEnd < 0)
        lineEnd = s.size();
    return s.mid(pos + keyword.size(), lineEnd - pos - keyword.size()).trimmed();
}

} // namespace

static bool onlyBlanksToLineEnd(const QString &s, qsizetype from)
{
    for (qsizetype k = from; k < s.size() && s.at(k) != QLatin1Char('\n'); ++k)
        if (!isSpace(s.at(k)))
            return false;
    return true;
}

QList<ScriptStatement> splitScript(const QString &script, SplitMode mode)
{
    QList<ScriptStatement> out;
    QString delimiter = QStringLiteral(";");
    QString current;
    int line = 1;
    int startLine = 0;
    const qsizetype n = script.size();

    auto flush = [&] {
        const QString text = current.trimmed();
        if (!text.isEmpty())
            out.append({text, startLine});
        current.clear();
        startLine = 0;
    };
    auto append = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            if (script.at(k) == QLatin1Char('\n'))
                ++line;
        current += QStringView(script).mid(from, to - from);
    };

    qsizetype i = 0;
    while (i < n) {
        const QChar c = script.at(i);
        if (startLine == 0 && !isSpace(c)) {
            qsizetype lineEnd = 0;
            const QString d = delimiterCommand(script, i, lineEnd);
            if (!d.isEmpty()) {
                current.clear();
                delimiter = d;
                i = lineEnd;
                continue;
            }
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            if (!startLine)
                startLine = line;
            qsizetype j = i + 1;
            while (j < n && script.at(j) != c) {
                if (script.at(j) == QLatin1Char('\\') && c != QLatin1Char('`'))
                    ++j;
                ++j;
            }
            j = std::min(j + 1, n);
            append(i, j);
            i = j;
            continue;
        }
        const bool dashComment = c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')
                                 && (i + 2 >= n || isSpace(script.at(i + 2)));
        if (dashComment || c == QLatin1Char('#')) {
            qsizetype j = script.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j; // the line feed itself is kept
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            const bool executable = i + 2 < n && script.at(i + 2) == QLatin1Char('!');
            qsizetype j = script.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            if (executable) {
                if (!startLine)
                    startLine = line;
                append(i, j);
            } else {
                for (qsizetype k = i; k < j; ++k)
                    if (script.at(k) == QLatin1Char('\n'))
                        ++line;
                current += QLatin1Char(' ');
            }
            i = j;
            continue;
        }
        if (script.at(i) == delimiter.at(0) && QStringView(script).mid(i, delimiter.size()) == delimiter
            && (mode == SplitMode::Client || onlyBlanksToLineEnd(script, i + delimiter.size()))) {
            flush();
            i += delimiter.size();
            continue;
        }
        if (!startLine && !isSpace(c))
            startLine = line;
        if (c == QLatin1Char('\n'))
            ++line;
        current += c;
        ++i;
    }
    flush();
    return out;
}

void runScript(Connection &c, const QString &script, const QString &scriptName, SplitMode mode)
{
    for (const ScriptStatement &s : splitScript(script, mode)) {
        try {
            c.run(s.text);
        } catch (const SqlError &e) {
            QString where = scriptName.isEmpty() ? QString() : scriptName + QLatin1Char(' ');
            where += QStringLiteral("line %1: ").arg(s.line);
            throw SqlError(e.number(), e.message(), QLatin1Char('\n') + where + s.text.left(2000));
        }
    }
}

} // namespace folioman::mysql
