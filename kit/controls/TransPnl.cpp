#include "TransPnl.h"

#include "Beneath.h"

#include <QPainter>

namespace folioman::kit {

QRgb rasterOp(TTransPnlStyle style, QRgb s, QRgb d, QRgb p)
{
    quint32 v = 0;
    s &= 0xFFFFFF, d &= 0xFFFFFF, p &= 0xFFFFFF;
    switch (style) {
    case gsBlackness: v = 0; break;
    case gsDstInvert: v = ~d; break;
    case gsMergeCopy: v = p & s; break;
    case gsMergePaint: v = ~s | d; break;
    case gsNotSrcCopy: v = ~s; break;
    case gsNotSrcErase: v = ~(s | d); break;
    case gsPatCopy: v = p; break;
    case gsPatInvert: v = p ^ d; break;
    case gsPatPaint: v = p | ~s | d; break;
    case gsSrcAnd: v = s & d; break;
    case gsSrcCopy: v = s; break;
    case gsSrcErase: v = s & ~d; break;
    case gsSrcInvert: v = s ^ d; break;
    case gsSrcPaint: v = s | d; break;
    case gsWhiteness: v = 0xFFFFFF; break;
    }
    return 0xFF000000u | (v & 0xFFFFFFu);
}

TTransPnl::TTransPnl(QWidget *parent) : QWidget(parent)
{
    resize(100, 100);
}

void TTransPnl::setColor(TColor value)
{
    if (value == m_color)
        return;
    m_color = value;
    update();
}

void TTransPnl::setStyle(TTransPnlStyle value)
{
    if (value == m_style)
        return;
    m_style = value;
    update();
}

void TTransPnl::setCtl3D(bool value)
{
    m_ctl3D = value;
    update();
}

void TTransPnl::paintEvent(QPaintEvent *)
{
    QImage bitmap = folioman::kit::pictureBeneath(this, rect()).convertToFormat(QImage::Format_RGB32);
    const QRgb own = folioman::kit::toQColor(m_color).rgb();
    for (int y = 0; y < bitmap.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x)
            line[x] = rasterOp(m_style, line[x], own, own);
    }
    QPainter p(this);
    p.drawImage(0, 0, bitmap);
    if (m_ctl3D) {
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(Qt::white);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(QColor(160, 160, 160));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    p.end();
    emit painted();
}

} // namespace folioman::kit
