#include "TrPanel.h"

#include "Beneath.h"

#include <QPainter>
#include <algorithm>

namespace folioman::kit {

void TrBlend(QImage &image, TColor color, int alphaByte)
{
    const TColor c = ColorToRGB(color);
    const int cr = redOf(c), cg = greenOf(c), cb = blueOf(c);
    const int a = std::clamp(alphaByte, 0, 100);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            line[x] = qRgb((a * qRed(px) + (100 - a) * cr) / 100,
                           (a * qGreen(px) + (100 - a) * cg) / 100,
                           (a * qBlue(px) + (100 - a) * cb) / 100);
        }
    }
}

void TrContrast(QImage &image)
{
    constexpr int strength = -128;
    auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            int ch[3] = {qBlue(line[x]), qGreen(line[x]), qRed(line[x])};
            // Each channel uses the sum as it stands after the channels before it changed.
            if (within(ch[0], 129, 246) && within(ch[1], 129, 246) && within(ch[2], 129, 246))
                for (int &v : ch)
                    v = std::min(255, v + (strength * v) / (ch[0] + ch[1] + ch[2]));
            if (within(ch[0], 11, 128) && within(ch[1], 11, 128) && within(ch[2], 11, 128))
                for (int &v : ch)
                    v = std::max(0, v - (strength * v) / (ch[0] + ch[1] + ch[2]));
            line[x] = qRgb(ch[2], ch[1], ch[0]);
        }
    }
}

TTrPanel::TTrPanel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTrPanel::setColor(TColor value)
{
    m_color = value;
    m_snapshot = QImage();
    update();
}

void TTrPanel::setAlphaByte(int value)
{
    value = std::clamp(value, 0, 100);
    if (value == m_alphaByte)
        return;
    m_alphaByte = value;
    m_snapshot = QImage();
    update();
}

void TTrPanel::setMargins(int x, int y)
{
    m_marginX = x, m_marginY = y;
    updateChildArea();
    update();
}

void TTrPanel::setPaddings(int x, int y)
{
    m_paddingX = x, m_paddingY = y;
    updateChildArea();
    update();
}

void TTrPanel::updateChildArea()
{
    const int h = m_marginX + m_paddingX, v = m_marginY + m_paddingY;
    setContentsMargins(h, v, h, v);
}

void TTrPanel::BuildSnapshot()
{
    const QRect r = rect().adjusted(m_marginX, m_marginY, -m_marginX, -m_marginY);
    if (r.isEmpty()) {
        m_snapshot = QImage();
        return;
    }
    if (m_alphaByte == 0) {
        m_snapshot = QImage(r.size(), QImage::Format_RGB32);
        m_snapshot.fill(folioman::kit::toQColor(m_color));
        return;
    }
    m_snapshot = folioman::kit::pictureBeneath(this, r).convertToFormat(QImage::Format_RGB32);
    TrBlend(m_snapshot, m_color, m_alphaByte);
    TrContrast(m_snapshot);
}

void TTrPanel::paintEvent(QPaintEvent *)
{
    if (m_snapshot.isNull())
        BuildSnapshot();
    if (m_snapshot.isNull())
        return;
    QPainter p(this);
    p.drawImage(m_marginX, m_marginY, m_snapshot);
}

void TTrPanel::moveEvent(QMoveEvent *event)
{
    m_snapshot = QImage();
    update();
    QWidget::moveEvent(event);
}

void TTrPanel::resizeEvent(QResizeEvent *event)
{
    m_snapshot = QImage();
    QWidget::resizeEvent(event);
}

} // namespace folioman::kit
