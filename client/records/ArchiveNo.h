#pragma once
// Archive numbers: the level's formula, run while a record is edited, and the one UPDATE that
// renumbers a whole table from chosen fields.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QJSEngine;

namespace folioman::client {

// Grid column captions and their field names, in column order.
using CaptionList = QList<QPair<QString, QString>>;

// The fields whose captions the formula reads on the right of an assignment, each once, in the
// order found; ArchiveNo itself is never among them.
QStringList CollectWatchedFields(const QString &formula, const CaptionList &captions);

// A value as the formula sees it: digits alone are a number, anything else is a string in
// single quotes. A number with a leading zero or more than 15 digits would lose digits as a
// number, so it stays a string (0012 keeps its zeros).
QString FormulaLiteral(const QString &value);

// " caption=value;" for each watched field, in order.
QString FormulaAssignments(const QStringList &captions, const QStringList &values);

// The outcome of one run of the formula.
struct FormulaResult
{
    bool ok = false;
    QString number; // the value of 档号 when ok
    QString toast;  // the message for the user when not
};

// Assigns the values to the captions and runs the formula in engine, each run in a scope of its
// own so that no variable of an earlier record survives.
FormulaResult RunFormula(QJSEngine &engine, const QStringList &captions, const QStringList &values,
                         const QString &formula);

// A field of the fixed set that can never be part of a number (part of a fixed name counts).
bool IsFixedNumberField(const QString &field);

struct NumberingEntry
{
    QString gdescription;
    QString gfield;
    int placesize = 0;
};

// The pieces of the number: bare fields, or fields padded with "0" to their place size; a value
// already longer than its place size is kept whole. Throws for a field that is not a plain name.
QString NumberingPieces(const QList<NumberingEntry> &entries);
// The statement that renumbers every record of table in the library (1 formal, 0 pre-archive).
QString NumberingSql(const QString &table, const QList<NumberingEntry> &entries, int library);

// The preview lines of the numbering page.
QString NumberingPreview(const QList<NumberingEntry> &entries);
QString NumberingFormat(const QList<NumberingEntry> &entries);

} // namespace folioman::client
