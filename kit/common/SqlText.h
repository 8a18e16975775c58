#pragma once
// Values and names written into SQL text by programs that do not hold a database connection
// themselves (the client builds statements that the server runs). The literal is the one the
// server's own escaping gives for utf8mb4 text, so client and server quote alike.
#include <QString>

namespace folioman::kit {

// A MySQL string literal: single-quoted; NUL, LF, CR, Ctrl+Z, the backslash and both quote
// characters escaped with a backslash.
QString QuotedSql(const QString &value);

// A checked, back-quoted identifier; throws folioman::Error for a name outside
// [A-Za-z_][A-Za-z0-9_]* (at most 64 characters).
QString SqlIdentifier(const QString &name);
bool IsSqlIdentifier(const QString &name);

} // namespace folioman::kit
