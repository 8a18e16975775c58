#include "IDispatchProxy.h"

#include "Dispatch.h"
#include "Error.h"

namespace folioman::client {

TIDispatchProxy::TIDispatchProxy(QObject *object, QObject *parent)
    : QObject(parent), m_object(object),
      m_methods(object ? folioman::com::invokableMethodNames(object->metaObject()) : QStringList())
{
    m_methods.removeDuplicates();
}

QVariantMap TIDispatchProxy::invoke(const QString &name, const QVariantList &args)
{
    if (!m_object)
        return {{QStringLiteral("error"), QStringLiteral("no object")}};
    try {
        return {{QStringLiteral("result"), folioman::com::invokeMethod(m_object, name, args)}};
    } catch (const folioman::Error &e) {
        return {{QStringLiteral("error"), e.text()}};
    } catch (const std::exception &e) {
        return {{QStringLiteral("error"), QString::fromLocal8Bit(e.what())}};
    }
}

} // namespace folioman::client
