#pragma once
// A failure reported by the database server. The text is "<number>,\"<message>\"" (for
// example 1062,"Duplicate entry 'x' for key 'u'"), so callers that only see the text can still
// read the server's error number from its start.
#include "Error.h"

namespace folioman::mysql {

class SqlError : public Error
{
public:
    SqlError(unsigned number, const QString &message, const QString &detail = QString())
        : Error(format(number, message) + detail), m_number(number), m_message(message)
    {
    }
    unsigned number() const noexcept { return m_number; }
    const QString &message() const noexcept { return m_message; }

    // The message goes in as the server wrote it: the number before the first comma is all
    // that callers take apart.
    static QString format(unsigned number, const QString &message)
    {
        return QString::number(number) + QLatin1String(",\"") + message + QLatin1Char('"');
    }

private:
    unsigned m_number;
    QString m_message;
};

// The server's error number at the start of an error text, or 0 when it holds none.
inline unsigned errorNumber(const QString &text)
{
    const int comma = text.indexOf(QLatin1Char(','));
    bool ok = false;
    const unsigned n = comma > 0 ? text.left(comma).toUInt(&ok) : 0;
    return ok ? n : 0;
}

} // namespace folioman::mysql
