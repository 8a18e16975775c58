#include "GSeparator.h"

#include "PNGButton.h"

#include <QPainter>

namespace folioman::kit {

namespace {

// One pass from the far index down to the near index (1-based along the axis): the far end
// gets the start colour, each next row or column one step more.
void gradientPass(QImage &image, bool alongX, int farIndex, int nearIndex, TColor start, TColor end)
{
    const int steps = farIndex - nearIndex + 1;
    if (steps <= 0)
        return;
    const int s[3] = {redOf(start), greenOf(start), blueOf(start)};
    const int e[3] = {redOf(end), greenOf(end), blueOf(end)};
    qint64 value[3], delta[3];
    for (int i = 0; i < 3; ++i) {
        value[i] = qint64(s[i]) << 16;
        delta[i] = (qint64(e[i] - s[i]) * 65536) / steps;
    }
    QPainter p(&image);
    for (int index = farIndex; index >= nearIndex; --index) {
        const QColor c(int(value[0] >> 16), int(value[1] >> 16), int(value[2] >> 16));
        if (alongX)
            p.fillRect(QRect(index - 1, 0, 1, image.height()), c);
        else
            p.fillRect(QRect(0, index - 1, image.width(), 1), c);
        for (int i = 0; i < 3; ++i)
            value[i] += delta[i];
    }
}

} // namespace

QImage GradientBandFill(int width, int height, TGradientDirection direction, TColor nearColor,
                        TColor farColor)
{
    if (width <= 0 || height <= 0)
        return QImage();
    const TColor nearRgb = ColorToRGB(nearColor), farRgb = ColorToRGB(farColor);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(folioman::kit::toQColor(nearRgb));
    const bool alongX = direction == gdHorizontalEnd || direction == gdHorizontalCenter;
    const int size = alongX ? width : height;
    switch (direction) {
    case gdHorizontalEnd:
        gradientPass(image, true, size, 1, farRgb, nearRgb);
        break;
    case gdVerticalEnd:
        gradientPass(image, false, size, size / 2, farRgb, nearRgb);
        break;
    case gdHorizontalCenter:
    case gdVerticalCenter:
        gradientPass(image, alongX, size / 2 + 1, 1, farRgb, nearRgb);
        gradientPass(image, alongX, size, size / 2 + 2, nearRgb, farRgb);
        break;
    }
    return image;
}

TGSeparator::TGSeparator(QWidget *parent) : QWidget(parent)
{
    resize(200, 2);
    recompute();
}

void TGSeparator::setColor(TColor value) { m_color = value; recompute(); }

void TGSeparator::setHighlightColor(TColor value)
{
    if (value == m_highlightColor)
        return;
    m_highlightColor = value;
    recompute();
}

void TGSeparator::setHighlightLocation(TRzHighlightLocation value)
{
    if (value == m_location)
        return;
    m_location = value;
    recompute();
}

void TGSeparator::setOrientation(Qt::Orientation value)
{
    if (value == m_orientation)
        return;
    m_orientation = value;
    resize(height(), width());
    recompute();
}

void TGSeparator::setShowGradient(bool value)
{
    if (value == m_showGradient)
        return;
    m_showGradient = value;
    update();
}

void TGSeparator::setBorderColor(TColor value)
{
    if (value == m_borderColor)
        return;
    m_borderColor = value;
    recompute();
}

void TGSeparator::setBorderSize(int value) { m_borderSize = value; update(); }

void TGSeparator::setBevelEdges(int edges)
{
    if (edges == m_bevelEdges)
        return;
    m_bevelEdges = edges;
    update();
}

void TGSeparator::recompute()
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    switch (m_location) {
    case hlCenter:
        m_direction = horizontal ? gdHorizontalCenter : gdVerticalCenter;
        m_nearColor = m_color, m_farColor = m_highlightColor;
        break;
    case hlUpperLeft:
        m_direction = horizontal ? gdHorizontalEnd : gdVerticalEnd;
        m_nearColor = m_highlightColor, m_farColor = m_color;
        break;
    case hlLowerRight:
        m_direction = horizontal ? gdHorizontalEnd : gdVerticalEnd;
        m_nearColor = m_color, m_farColor = m_highlightColor;
        break;
    }
    update();
}

void TGSeparator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_showGradient) {
        p.fillRect(rect(), folioman::kit::toQColor(m_farColor));
        return;
    }
    const int w = qMax(1, width()), h = qMax(1, height());
    QImage image = GradientBandFill(w, h, m_direction, m_nearColor, m_farColor);
    if (m_bevelEdges && m_borderColor != clNone) {
        QPainter ip(&image);
        ip.setPen(QPen(folioman::kit::toQColor(m_borderColor), m_borderSize));
        if (m_bevelEdges & beBottom)
            ip.drawLine(0, h - 1, w - 1, h - 1);
        if (m_bevelEdges & beTop)
            ip.drawLine(0, 0, w - 1, 0);
        if (m_bevelEdges & beLeft)
            ip.drawLine(0, 0, 0, h - 1);
        if (m_bevelEdges & beRight)
            ip.drawLine(w - 1, 0, w - 1, h - 1);
    }
    p.drawImage(0, 0, image);
}

} // namespace folioman::kit
