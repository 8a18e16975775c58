#pragma once
// SQL scripts: split into statements the way the command-line client does, and run.
#include <QList>
#include <QString>

namespace folioman::mysql {

class Connection;

struct ScriptStatement
{
    QString text;  // without the delimiter; comments other than /*! ... */ removed
    int line = 0;  // 1-based line of the statement's first character
};

// Splits at the current delimiter (";" until a DELIMITER line changes it), honouring quotes
// ('...', "...", `...`, backslash escapes inside the first two) and comments (-- , #, /* */).
// With DelimiterAtLineEnd a delimiter ends a statement only as the last thing on its line, the
// way the server reads its own bootstrap scripts (compound statements without DELIMITER).
enum class SplitMode { Client, DelimiterAtLineEnd };
QList<ScriptStatement> splitScript(const QString &script, SplitMode mode = SplitMode::Client);

// Runs the statements one after another on c. A failure throws SqlError naming the script,
// the statement's line and text, after the server's error.
void runScript(Connection &c, const QString &script, const QString &scriptName = QString(),
               SplitMode mode = SplitMode::Client);

} // namespace folioman::mysql
