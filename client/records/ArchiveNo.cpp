#include "ArchiveNo.h"

#include "CommonRoutines.h"
#include "Error.h"
#include "SqlText.h"

#include <QJSEngine>

namespace folioman::client {

namespace {

const QString PadFunction = QStringLiteral(
    "var format=function(s,length){s=String(s);while(s.length<length)s='0'+s;return s;};");

QString jsString(const QString &v)
{
    QString out = QStringLiteral("'");
    for (const QChar c : v) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\'': out += QLatin1String("\\'"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case 0x2028: out += QLatin1String("\\u2028"); break;
        case 0x2029: out += QLatin1String("\\u2029"); break;
        default: out += c;
        }
    }
    return out + QLatin1Char('\'');
}

QString errorSource(const QJSValue &error)
{
    return error.property(QStringLiteral("lineNumber")).isUndefined()
               ? error.toString()
               : QStringLiteral("line ") + error.property(QStringLiteral("lineNumber")).toString();
}

} // namespace

QStringList CollectWatchedFields(const QString &formula, const CaptionList &captions)
{
    QStringList pieces;
    folioman::kit::SplitQuoted(formula, QStringLiteral("\r;"), QStringLiteral(" "), pieces, false);
    QStringList watched;
    for (const QString &piece : pieces) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString right = piece.mid(eq + 1);
        for (const auto &[caption, field] : captions) {
            if (caption.isEmpty() || !right.contains(caption) || watched.contains(field)
                || field.compare(QLatin1String("ArchiveNo"), Qt::CaseInsensitive) == 0)
                continue;
            watched << field;
        }
    }
    return watched;
}

QString FormulaLiteral(const QString &value)
{
    bool digits = !value.isEmpty() && value.size() <= 15;
    for (const QChar c : value)
        digits = digits && c >= u'0' && c <= u'9';
    if (digits && value.size() > 1 && value.front() == u'0')
        digits = false;
    return digits ? value : jsString(value);
}

QString FormulaAssignments(const QStringList &captions, const QStringList &values)
{
    QString out;
    for (int i = 0; i < captions.size(); ++i)
        out += QLatin1Char(' ') + captions.at(i) + QLatin1Char('=') + FormulaLiteral(values.value(i)) + QLatin1Char(';');
    return out;
}

FormulaResult RunFormula(QJSEngine &engine, const QStringList &captions, const QStringList &values,
                         const QString &formula)
{
    FormulaResult r;
    const QString assignments = FormulaAssignments(captions, values);
    // The captions and 档号 are declared inside a function, so nothing leaks into the engine's
    // global object from one record to the next.
    const QString decl = QStringLiteral("var ") + (captions + QStringList{QStringLiteral("档号")}).join(QLatin1Char(','))
                         + QLatin1Char(';');

    const QJSValue first = engine.evaluate(QStringLiteral("(function(){") + PadFunction + decl + assignments
                                           + QStringLiteral("\n})()"));
    if (first.isError()) {
        r.toast = assignments + QStringLiteral("\rFFFF ") + errorSource(first)
                  + QStringLiteral("\r语法错,变量名称不存在或缺少运算符+-*/");
        return r;
    }
    const QJSValue result = engine.evaluate(QStringLiteral("(function(){") + PadFunction + decl + assignments
                                            + QLatin1Char('\n') + formula + QStringLiteral("\nreturn 档号;})()"));
    if (result.isError()) {
        r.toast = errorSource(result) + result.property(QStringLiteral("message")).toString();
        return r;
    }
    r.ok = true;
    r.number = result.isUndefined() || result.isNull() ? QString() : result.toString();
    return r;
}

bool IsFixedNumberField(const QString &field)
{
    static const QString fixed = QStringLiteral(
        "archiveno.maintitle.sbtword.warehouseid.docstartdate.docenddate.regdate.note.pagenum.piecenum.entitystatus."
        "archiveflag");
    return !field.isEmpty() && fixed.contains(field.toLower());
}

QString NumberingPieces(const QList<NumberingEntry> &entries)
{
    QStringList pieces;
    for (const NumberingEntry &e : entries) {
        if (!folioman::kit::IsSqlIdentifier(e.gfield))
            throw folioman::Error(QStringLiteral("无效的字段名: ") + e.gfield.left(64));
        if (e.placesize > 0) {
            const QString n = QString::number(e.placesize);
            // LPAD alone would cut a longer value down to the place size.
            pieces << QStringLiteral("IF(CHAR_LENGTH(%1)>=%2,%1,LPAD(%1,%2,'0'))").arg(e.gfield, n);
        } else {
            pieces << e.gfield;
        }
    }
    return pieces.join(QStringLiteral(",'-',"));
}

QString NumberingSql(const QString &table, const QList<NumberingEntry> &entries, int library)
{
    return QStringLiteral(" UPDATE  ") + folioman::kit::SqlIdentifier(table).mid(1).chopped(1)
           + QStringLiteral(" SET ArchiveNo= CONCAT_WS(''," ) + NumberingPieces(entries) + QStringLiteral(")")
           + QStringLiteral(" WHERE archiving=") + (library == 1 ? QStringLiteral("-1") : QStringLiteral("0"))
           + QStringLiteral(";");
}

QString NumberingPreview(const QList<NumberingEntry> &entries)
{
    QStringList c;
    for (const NumberingEntry &e : entries)
        c << e.gdescription;
    return QStringLiteral("档号 = ") + c.join(QLatin1Char('-'));
}

QString NumberingFormat(const QList<NumberingEntry> &entries)
{
    QStringList c;
    for (const NumberingEntry &e : entries)
        c << (e.placesize < 1 ? QStringLiteral("XXX") : QString(e.placesize, QLatin1Char('0')));
    return QStringLiteral("格式： ") + c.join(QLatin1Char('-'));
}

} // namespace folioman::client
