#pragma once
// Makes the invokable methods of an object callable from a page script by name. The page sees
// this proxy over the web channel: `methods` lists the names the object answers, `invoke`
// calls one by name (without regard to case) through the suite's late-bound dispatch.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace folioman::client {

class TIDispatchProxy : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList methods READ methods CONSTANT)
public:
    explicit TIDispatchProxy(QObject *object, QObject *parent = nullptr);

    QStringList methods() const { return m_methods; }

    // {"result": answer} on success, {"error": text} when the name is unknown, the arguments
    // do not fit or the method failed; a failure never escapes into the channel.
    Q_INVOKABLE QVariantMap invoke(const QString &name, const QVariantList &args);

private:
    QPointer<QObject> m_object;
    QStringList m_methods;
};

} // namespace folioman::client
