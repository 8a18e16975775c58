#include "Box.h"

#include <QPainter>

namespace folioman::kit {

TBox::TBox(QWidget *parent) : QWidget(parent)
{
    resize(185, 105);
    updateChildArea();
}

void TBox::setBorderColor(TColor value) { m_borderColor = value; repaint(); }

void TBox::setMargins(int x, int y)
{
    m_marginX = x, m_marginY = y;
    updateChildArea();
    repaint();
}

void TBox::setPaddings(int x, int y)
{
    m_paddingX = x, m_paddingY = y;
    updateChildArea();
    repaint();
}

void TBox::setCtl3D(bool value)
{
    m_ctl3D = value;
    updateChildArea();
    update();
}

void TBox::updateChildArea()
{
    // Children sit inside the frame, then inside the margins and paddings; a box without a
    // frame keeps the same insets.
    const int edge = m_ctl3D ? 2 : 1;
    const int h = edge + m_marginX + m_paddingX, v = edge + m_marginY + m_paddingY;
    setContentsMargins(h, v, h, v);
}

void TBox::paintEvent(QPaintEvent *)
{
    if (m_borderColor == clNone)
        return;
    QPainter p(this);
    p.setPen(folioman::kit::toQColor(m_borderColor));
    p.setBrush(Qt::NoBrush);
    const QRect r = rect().adjusted(m_marginX, m_marginY, -m_marginX - 1, -m_marginY - 1);
    p.drawRect(r);
    if (m_ctl3D)
        p.drawRect(r.adjusted(1, 1, -1, -1));
}

} // namespace folioman::kit
