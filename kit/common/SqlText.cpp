#include "SqlText.h"

#include "Error.h"

namespace folioman::kit {

QString QuotedSql(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out.append(QLatin1Char('\''));
    for (const QChar c : value) {
        switch (c.unicode()) {
        case 0: out.append(QLatin1String("\\0")); break;
        case '\n': out.append(QLatin1String("\\n")); break;
        case '\r': out.append(QLatin1String("\\r")); break;
        case 0x1A: out.append(QLatin1String("\\Z")); break;
        case '\\': out.append(QLatin1String("\\\\")); break;
        case '\'': out.append(QLatin1String("\\'")); break;
        case '"': out.append(QLatin1String("\\\"")); break;
        default: out.append(c); break;
        }
    }
    out.append(QLatin1Char('\''));
    return out;
}

bool IsSqlIdentifier(const QString &name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!(letter || (digit && i > 0)))
            return false;
    }
    return true;
}

QString SqlIdentifier(const QString &name)
{
    if (!IsSqlIdentifier(name))
        throw folioman::Error(QStringLiteral("无效的名称: ") + name.left(64));
    return QLatin1Char('`') + name + QLatin1Char('`');
}

} // namespace folioman::kit
