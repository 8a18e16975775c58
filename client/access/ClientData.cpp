#include "ClientData.h"

#include "Error.h"

#include <QRegularExpression>

QString SqlQuote(const QString &value)
{
    QString s = value;
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    // A NUL would end the statement text early on some paths; the escape keeps it a character.
    s.replace(QChar(u'\0'), QLatin1String("\\0"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString SqlIdentifier(const QString &name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!valid.match(name).hasMatch())
        throw folioman::Error(QStringLiteral("无效的表名: ") + name);
    return QLatin1Char('`') + name + QLatin1Char('`');
}
