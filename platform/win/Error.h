#pragma once
// The one exception type of the suite: a user-facing text (often Chinese) that the event
// handler that catches it shows as a toast or a message box.
#include <QByteArray>
#include <QString>

#include <exception>

namespace folioman {

class Error : public std::exception
{
public:
    explicit Error(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const QString &text() const noexcept { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

} // namespace folioman
