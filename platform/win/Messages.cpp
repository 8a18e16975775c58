#include "Messages.h"

#include <QCoreApplication>

namespace folioman::win {

bool PostMessage(QObject *target, int msg, qintptr wParam, qintptr lParam)
{
    if (!target)
        return false;
    QCoreApplication::postEvent(target, new TMessageEvent(msg, wParam, lParam));
    return true;
}

} // namespace folioman::win
