#pragma once
// Free-standing routines shared by the client's frames and the other programs of the suite.
#include "DataPacket.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QObject;

namespace folioman::kit {

// True when a running process has this executable name (case and ".exe" do not matter).
bool ProcessRunning(const QString &exeName);

// The URL up to and including its last "/" ("" when it has none).
QString UrlDirectory(const QString &url);

// A message box owned by the active window, with the information icon and the caption "警告".
void ShowWarning(const QString &text);

// Splits text into parts. Characters of skip, CR and LF are skipped before each part; a part
// ends at a character of separators, CR, LF or the end. A single or double quote opens a stretch
// that the same kind of quote closes, and separators inside it do not end the part. Empty parts
// are left out. A part that is wholly quoted loses its outer pair of quotes unless keepQuotes;
// quotes inside the text stay ("'a' b 'c'" keeps its inner quotes).
void SplitQuoted(const QString &text, const QString &separators, const QString &skip,
                 QStringList &parts, bool keepQuotes = false);

// The name part of a path: after the last "\" or "/" (when there is none, after the last ":"),
// up to the first ",", "." or "?" ("C:\data\report.2016.pdf" -> "report").
QString PathNamePart(const QString &path);

// A field's value as a literal of a report expression: integer and float fields as their number,
// boolean fields as 否 or 是, every other type as its display text in single quotes with inner
// quotes doubled. A Null number becomes '' so that the expression stays valid.
QString FieldToReportLiteral(folioman::data::FieldType type, const QVariant &value,
                             const QString &displayText);

// Reads the property name (without regard to case) of object into value. value starts as
// Null (an invalid QVariant) and stays so when the read fails. Throws folioman::Error
// "(This object does not support this PROPERTY:)" + name when the object has no such property.
void GetDispProperty(const QObject *object, const QString &name, QVariant &value);

} // namespace folioman::kit
