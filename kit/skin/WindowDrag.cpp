#include "WindowDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace folioman::kit {

namespace {

bool windowSystemMove(QWindow *window)
{
    return window->startSystemMove();
}

WindowDrag::SystemMove g_systemMove = &windowSystemMove;

} // namespace

void WindowDrag::setSystemMove(SystemMove move)
{
    g_systemMove = move ? move : &windowSystemMove;
}

WindowDrag::WindowDrag(QWidget *source, QWidget *target, bool moveChildInParent)
    : QObject(source), m_target(target), m_childInParent(moveChildInParent)
{
    if (source)
        source->installEventFilter(this);
}

bool WindowDrag::begin(const QPoint &globalPos)
{
    end();
    if (!m_target)
        return false;
    if (!m_childInParent && m_target->window()->isMaximized())
        return false;
    m_armed = true;
    m_pressGlobal = globalPos;
    m_startPos = m_childInParent ? m_target->pos() : m_target->window()->pos();
    return true;
}

void WindowDrag::start()
{
    m_armed = false;
    m_dragged = true;
    if (!m_childInParent) {
        QWindow *handle = m_target->window()->windowHandle();
        if (handle && g_systemMove(handle))
            return; // the window system moves it from here until the button comes up
    }
    m_manual = true;
}

QPoint WindowDrag::clamped(QPoint to) const
{
    // A panel dragged inside its window keeps wholly inside it, so that its own close button
    // can never be taken out of reach.
    if (!m_childInParent)
        return to;
    const QWidget *parent = m_target->parentWidget();
    if (!parent)
        return to;
    const int maxX = std::max(0, parent->width() - m_target->width());
    const int maxY = std::max(0, parent->height() - m_target->height());
    return {std::clamp(to.x(), 0, maxX), std::clamp(to.y(), 0, maxY)};
}

void WindowDrag::follow(const QPoint &globalPos, bool leftHeld)
{
    if (!m_target || !active())
        return;
    if (!leftHeld) {
        // The release went elsewhere (a grab ended, a window came up): the drag is over.
        end();
        return;
    }
    if (m_armed) {
        if ((globalPos - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
            return;
        start();
    }
    if (!m_manual)
        return;
    const QPoint to = clamped(m_startPos + (globalPos - m_pressGlobal));
    if (m_childInParent)
        m_target->move(to);
    else
        m_target->window()->move(to);
}

void WindowDrag::end()
{
    m_armed = false;
    m_manual = false;
    m_dragged = false;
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
        follow(me->globalPosition().toPoint(), me->buttons() & Qt::LeftButton);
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
