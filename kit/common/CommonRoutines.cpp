#include "CommonRoutines.h"

#include "Dialogs.h"
#include "Error.h"
#include "Process.h"

#include <QApplication>
#include <QMetaProperty>
#include <QObject>

namespace folioman::kit {

bool ProcessRunning(const QString &exeName)
{
    return folioman::win::ProcessRunning(exeName);
}

QString UrlDirectory(const QString &url)
{
    return url.left(url.lastIndexOf(u'/') + 1);
}

void ShowWarning(const QString &text)
{
    folioman::win::ShowMessageBox(QApplication::activeWindow(), QMessageBox::Information,
                                  QStringLiteral("警告"), text);
}

namespace {

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"';
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

void SplitQuoted(const QString &text, const QString &separators, const QString &skip,
                 QStringList &parts, bool keepQuotes)
{
    parts.clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (skip.contains(text[i]) || isLineBreak(text[i])))
            ++i;
        const qsizetype start = i;
        QChar quote;
        while (i < n) {
            const QChar c = text[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (isQuote(c)) {
                quote = c;
            } else if (separators.contains(c) || isLineBreak(c)) {
                break;
            }
            ++i;
        }
        QString token = text.mid(start, i - start);
        if (!token.isEmpty()) {
            // Only a matching outer pair is removed, so a message that ends in a quoted name
            // ("... for key 'u'") keeps the quote of that name.
            if (!keepQuotes && token.size() >= 2 && isQuote(token.front()) && token.back() == token.front())
                token = token.mid(1, token.size() - 2);
            parts << token;
        }
        ++i; // past the separator (or the end)
    }
}

QString PathNamePart(const QString &path)
{
    qsizetype start = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    if (start < 0)
        start = path.lastIndexOf(u':');
    const QString name = path.mid(start + 1);
    qsizetype end = 0;
    while (end < name.size() && name[end] != u',' && name[end] != u'.' && name[end] != u'?')
        ++end;
    return name.left(end);
}

QString FieldToReportLiteral(folioman::data::FieldType type, const QVariant &value,
                             const QString &displayText)
{
    using folioman::data::FieldType;
    switch (type) {
    case FieldType::Integer:
        if (value.isValid() && !value.isNull())
            return QString::number(value.toLongLong());
        return QStringLiteral("''");
    case FieldType::Float:
        if (value.isValid() && !value.isNull())
            return QString::number(value.toDouble(), 'g', 15);
        return QStringLiteral("''");
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    default: {
        QString quoted = displayText;
        quoted.replace(u'\'', QLatin1String("''"));
        return u'\'' + quoted + u'\'';
    }
    }
}

void GetDispProperty(const QObject *object, const QString &name, QVariant &value)
{
    value = QVariant();
    const QMetaObject *meta = object ? object->metaObject() : nullptr;
    if (meta) {
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (name.compare(QLatin1String(property.name()), Qt::CaseInsensitive) != 0)
                continue;
            if (property.isReadable())
                value = property.read(object);
            return;
        }
    }
    throw folioman::Error(QStringLiteral("(This object does not support this PROPERTY:)") + name);
}

} // namespace folioman::kit
