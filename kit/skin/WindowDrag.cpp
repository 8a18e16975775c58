#include "WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace folioman::kit {

WindowDrag::WindowDrag(QWidget *source, QWidget *target, bool moveChildInParent)
    : QObject(source), m_target(target), m_childInParent(moveChildInParent)
{
    if (source)
        source->installEventFilter(this);
}

bool WindowDrag::begin(const QPoint &globalPos)
{
    if (!m_target)
        return false;
    if (!m_childInParent) {
        QWidget *window = m_target->window();
        if (window->isMaximized())
            return false;
        if (QWindow *handle = window->windowHandle(); handle && handle->startSystemMove())
            return true;
    }
    m_manual = true;
    m_pressGlobal = globalPos;
    m_startPos = m_childInParent ? m_target->pos() : m_target->window()->pos();
    return true;
}

void WindowDrag::follow(const QPoint &globalPos)
{
    if (!m_manual || !m_target)
        return;
    const QPoint to = m_startPos + (globalPos - m_pressGlobal);
    if (m_childInParent)
        m_target->move(to);
    else
        m_target->window()->move(to);
}

void WindowDrag::end()
{
    m_manual = false;
}

bool WindowDrag::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton)
            begin(me->globalPosition().toPoint());
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->buttons() & Qt::LeftButton)
            follow(me->globalPosition().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease:
        end();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace folioman::kit
