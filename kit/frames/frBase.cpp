#include "frBase.h"

#include "Colors.h"
#include "KitFont.h"
#include "KitMessage.h"
#include "WindowDrag.h"

#include <QCoreApplication>
#include <QResizeEvent>

namespace folioman::kit {

TfrBase::TfrBase(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, folioman::kit::toQColor(clCream));
    pal.setColor(QPalette::WindowText, folioman::kit::toQColor(0x2D2D2D));
    setPalette(pal);
    setFont(folioman::kit::pixelFont(QStringLiteral("Verdana"), 15));
    bindDrag(this);
}

void TfrBase::bindDrag(QWidget *w)
{
    new folioman::kit::WindowDrag(w, this);
}

void TfrBase::postKillFrame()
{
    if (HostFrame)
        QCoreApplication::postEvent(HostFrame, new folioman::kit::KitMessage(
                                                   folioman::kit::WM_KILLFRAME,
                                                   reinterpret_cast<qintptr>(this)));
}

void TfrBase::setSubFramePanel(QWidget *panel)
{
    m_panel = panel;
    panel->setGeometry(rect());
    panel->hide();
}

void TfrBase::showSubFrame(TfrBase *frame)
{
    Q_ASSERT(m_panel && frame->parentWidget() == m_panel);
    if (m_sub && m_sub != frame)
        delete m_sub;
    frame->HostFrame = this;
    m_sub = frame;
    frame->setGeometry(m_panel->rect());
    frame->show();
    frame->raise();
    m_panel->show();
    m_panel->raise();
}

bool TfrBase::event(QEvent *event)
{
    if (m_panel && int(event->type()) == folioman::kit::WM_KILLFRAME) {
        m_panel->lower();
        m_panel->hide();
        delete m_sub;
        subFrameClosed();
        return true;
    }
    return QFrame::event(event);
}

void TfrBase::pinToTopRight(QWidget *button)
{
    m_pinned = button;
    placePinned();
}

void TfrBase::placePinned()
{
    if (!m_pinned)
        return;
    m_pinned->move(width() - m_pinned->width() - 1, -2);
    m_pinned->raise();
}

void TfrBase::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placePinned();
    if (m_panel)
        m_panel->setGeometry(rect());
    if (m_sub && m_panel)
        m_sub->setGeometry(m_panel->rect());
}

} // namespace folioman::kit
