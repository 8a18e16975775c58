#include "PNGButton.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace folioman::kit {

using folioman::kit::toQColor;

QImage MakeDisabledImage(const QImage &source)
{
    if (source.isNull())
        return QImage();
    const bool palette = source.format() == QImage::Format_Indexed8 ||
                         source.format() == QImage::Format_Mono ||
                         source.format() == QImage::Format_MonoLSB;
    QImage dest = source.convertToFormat(QImage::Format_ARGB32);
    if (palette)
        return dest;
    for (int y = 0; y < dest.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(dest.scanLine(y));
        for (int x = 0; x < dest.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(line[x]) / 3);
    }
    return dest;
}

TPNGButton::TPNGButton(QWidget *parent) : QWidget(parent), m_hotFont(font())
{
    resize(23, 23);
    setMouseTracking(true);
    setBorderColor(clHighlight);
}

void TPNGButton::setAlignment(Qt::Alignment value) { m_alignment = value; update(); }
void TPNGButton::setColor(TColor value) { m_color = value; update(); }

void TPNGButton::setBorderColor(TColor value)
{
    m_borderColor = value;
    m_darkShade = BlendColor(clBlack, value, 50);
    m_lightShade = BlendColor(clWhite, value, 80);
    repaint();
}

void TPNGButton::setBevelColor(TColor value) { m_bevelColor = value; repaint(); }
void TPNGButton::setBorderSize(int value) { m_borderSize = value; update(); }

void TPNGButton::setBevelEdges(int edges)
{
    if (edges == m_bevelEdges)
        return;
    m_bevelEdges = edges;
    update();
}

void TPNGButton::setSpacing(int value) { m_spacing = value; update(); }
void TPNGButton::setMargins(int x, int y) { m_marginX = x; m_marginY = y; update(); }
void TPNGButton::setPadding(int x, int y) { m_paddingX = x; m_paddingY = y; update(); }
void TPNGButton::setButtonLayout(TPNGButtonLayout value) { m_layout = value; update(); }
void TPNGButton::setCaption(const QString &value) { m_caption = value; update(); }

void TPNGButton::setImageNormal(const QImage &image)
{
    m_imageNormal = image;
    if (!image.isNull())
        m_disabledImage = MakeDisabledImage(image);
    update();
}

void TPNGButton::setImageDown(const QImage &image) { m_imageDown = image; update(); }
void TPNGButton::setImageOver(const QImage &image) { m_imageOver = image; update(); }
void TPNGButton::setButtonStyle(TPNGButtonStyle value) { m_style = value; update(); }

void TPNGButton::AdjustWidth(bool)
{
    const int imageWidth = m_imageNormal.isNull() ? 0 : m_imageNormal.width();
    resize(QFontMetrics(font()).horizontalAdvance(m_caption) + 2 * m_paddingX + 2 * m_marginX +
               imageWidth + 30,
           height());
    repaint();
}

void TPNGButton::setInside(bool inside, bool now)
{
    m_mouseInside = inside;
    if (now)
        repaint();
    else
        update();
}

void TPNGButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_state == bsUp) {
        m_state = bsDown;
        repaint();
    }
    QWidget::mousePressEvent(event);
}

void TPNGButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasDown = m_state == bsDown;
    if (wasDown) {
        m_state = bsUp;
        repaint();
    }
    // A release away from the button is no click.
    if (wasDown && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TPNGButton::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    const bool inside = p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() <= height();
    if (inside && !m_mouseInside && m_state != bsDown)
        setInside(true, true);
    else if (!inside && m_mouseInside && m_state == bsDown)
        setInside(false, false); // the capture keeps moves coming while pressed outside
    QWidget::mouseMoveEvent(event);
}

void TPNGButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (!isEnabled())
        return;
    emit mouseEntered();
    setInside(true, true);
}

void TPNGButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (!isEnabled())
        return;
    emit mouseExited();
    setInside(false, false);
}

void TPNGButton::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_state == bsDown)
        m_state = bsUp;
    m_mouseInside = false;
}

void TPNGButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled() && !m_imageNormal.isNull())
            m_disabledImage = MakeDisabledImage(m_imageNormal);
        m_state = isEnabled() ? bsUp : bsDisabled;
        update();
    }
    QWidget::changeEvent(event);
}

void TPNGButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFont canvasFont = m_mouseInside ? m_hotFont : font();
    p.setFont(canvasFont);
    const bool pushed = m_state == bsDown && m_mouseInside;
    const int off = pushed ? 1 : 0;
    const QImage *picture = &m_imageNormal;
    if (pushed && !m_imageDown.isNull())
        picture = &m_imageDown;
    else if (m_mouseInside && !m_imageOver.isNull() && isEnabled())
        picture = &m_imageOver;
    else if (m_state == bsDisabled && !m_disabledImage.isNull())
        picture = &m_disabledImage;
    const int iw = picture->width(), ih = picture->height();
    const QFontMetrics fm(canvasFont);
    const int tw = m_caption.isEmpty() ? 0 : fm.horizontalAdvance(m_caption);
    const int th = m_caption.isEmpty() ? 0 : fm.height();
    const int w = width(), h = height();

    int start = (w - iw - tw) / 2;
    if (m_alignment & Qt::AlignLeft)
        start = m_marginX + m_paddingX;
    else if (m_alignment & Qt::AlignRight)
        start = w - iw - tw - m_spacing - m_marginX - m_paddingX;
    int ix = (w - iw) / 2 + off, iy = (h - ih) / 2;
    int tx = (w - tw) / 2 + off, ty = (h - th) / 2;
    switch (m_layout) {
    case pbsImageAbove: iy = (h - ih - th) / 2; ty = iy + ih + m_spacing; break;
    case pbsImageBelow: ty = (h - ih - th) / 2; iy = ty + th + m_spacing; break;
    case pbsImageLeft: ix = start; tx = ix + iw + m_spacing; break;
    case pbsImageRight: tx = start; ix = tx + tw + m_spacing; break;
    case pbsImageBg: break;
    }
    if (m_showPushed) {
        iy += off;
        ty += off;
    }
    QRect r = rect().adjusted(m_marginX, m_marginY, -m_marginX, -m_marginY);

    if (m_bevelEdges) {
        p.setPen(toQColor(m_bevelColor));
        if (m_bevelEdges & beBottom)
            p.drawLine(0, h - 1, w, h - 1), r.setBottom(r.bottom() - 1);
        if (m_bevelEdges & beTop)
            p.drawLine(0, 0, w, 0), r.setTop(r.top() + 1);
        if (m_bevelEdges & beLeft)
            p.drawLine(0, 0, 0, h), r.setLeft(r.left() + 1);
        if (m_bevelEdges & beRight)
            p.drawLine(w - 1, 0, w - 1, h), r.setRight(r.right() - 1);
    }

    auto frame3d = [&](TColor topLeft, TColor bottomRight) {
        for (int i = 0; i < m_borderSize && r.width() > 0 && r.height() > 0; ++i) {
            p.fillRect(QRect(r.left(), r.top(), r.width(), 1), toQColor(topLeft));
            p.fillRect(QRect(r.left(), r.top(), 1, r.height()), toQColor(topLeft));
            p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), toQColor(bottomRight));
            p.fillRect(QRect(r.right(), r.top(), 1, r.height()), toQColor(bottomRight));
            r.adjust(1, 1, -1, -1);
        }
    };
    if (m_style == pbsDefault) {
        if (pushed)
            frame3d(m_darkShade, m_lightShade);
        else
            frame3d(m_lightShade, m_darkShade);
    } else if (m_style == pbsFlat && m_state != bsDisabled) {
        if (pushed)
            frame3d(m_darkShade, m_lightShade);
        else if (m_mouseInside || m_state == bsDown)
            frame3d(m_borderColor, m_borderColor);
    }

    TColor fill = clNone;
    if (m_color != clNone && m_hotColor == clNone)
        fill = m_color;
    else if (m_color == clNone)
        fill = (m_mouseInside && m_hotColor != clNone && isEnabled()) ? m_hotColor : clNone;
    else
        fill = (m_mouseInside && isEnabled()) ? m_hotColor : m_color;

    QColor textColor = toQColor(m_mouseInside ? m_hotFontColor : m_fontColor);
    if (!isEnabled())
        textColor = toQColor(clGrayText);

    auto drawCaption = [&] {
        if (fill != clNone)
            p.fillRect(r, toQColor(fill));
        if (!m_caption.isEmpty()) {
            p.save();
            p.setClipRect(r);
            p.setPen(textColor);
            p.drawText(QRect(tx, ty, tw, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                       m_caption);
            p.restore();
        }
    };
    if (m_layout == pbsImageBg) {
        if (!picture->isNull())
            p.drawImage(ix, iy, *picture);
        drawCaption();
    } else {
        drawCaption();
        if (!picture->isNull())
            p.drawImage(ix, iy, *picture);
    }
}

} // namespace folioman::kit
