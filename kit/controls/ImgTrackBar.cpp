#include "ImgTrackBar.h"

#include "KitMessage.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace folioman::kit {

using folioman::kit::KitMessage;

TLnMoveImage::TLnMoveImage(QWidget *parent) : QLabel(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void TLnMoveImage::setNormalPicture(const QImage &image)
{
    m_normal = image;
    showPicture(image);
}

void TLnMoveImage::showPicture(const QImage &image)
{
    m_shown = image;
    setPixmap(QPixmap::fromImage(image));
    if (!image.isNull())
        resize(image.size());
}

void TLnMoveImage::mousePressEvent(QMouseEvent *event)
{
    // Taken here, so that the window or panel under the bar does not start a drag of its own.
    event->accept();
    m_last = event->globalPosition().toPoint();
    m_dragging = true;
}

void TLnMoveImage::paintEvent(QPaintEvent *event)
{
    if (!m_shown.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    // Without a thumb picture a plain raised handle shows where to grab the bar.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool hot = underMouse() || m_dragging;
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    p.setBrush(hot ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE8, 0xE8, 0xE8));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}

void TLnMoveImage::mouseMoveEvent(QMouseEvent *event)
{
    QLabel::mouseMoveEvent(event);
    if (!m_dragging)
        return;
    const QPoint now = event->globalPosition().toPoint();
    if (now.x() == m_last.x())
        return;
    const QPoint delta = now - m_last;
    m_last = now;
    if (Target) {
        KitMessage drag(folioman::kit::WM_THUMBDRAG, delta.x(), delta.y());
        QCoreApplication::sendEvent(Target, &drag);
    }
}

void TLnMoveImage::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    m_dragging = false;
    update();
    if (Target) {
        KitMessage drop(folioman::kit::WM_THUMBDROP);
        QCoreApplication::sendEvent(Target, &drop);
    }
}

void TLnMoveImage::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    update();
    if (!m_hot.isNull())
        showPicture(m_hot);
}

void TLnMoveImage::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    update();
    showPicture(m_normal);
}

TPlayProgress::TPlayProgress(QWidget *parent)
    : QFrame(parent), m_track(new QFrame(this)), m_load(new QLabel(this)),
      m_play(new QLabel(this)), m_thumb(new TLnMoveImage(this))
{
    m_track->setObjectName(QStringLiteral("track"));
    m_track->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_track->setGeometry(5, 5, 190, 5);
    for (QLabel *fill : {m_load, m_play}) {
        fill->setScaledContents(true);
        fill->setGeometry(6, 6, 0, 3);
    }
    m_load->setObjectName(QStringLiteral("load"));
    m_play->setObjectName(QStringLiteral("play"));
    m_thumb->setObjectName(QStringLiteral("thumb"));
    m_thumb->setGeometry(0, 0, 10, 16);
    m_thumb->Target = this;
    resize(200, 16);
}

int TPlayProgress::scaled(int position) const
{
    return int(std::trunc(double(position) * double(m_scale)));
}

void TPlayProgress::rescale()
{
    // A track narrower than its two edge pixels has no room: nothing is scaled onto it
    // rather than a negative or zero scale being divided by later.
    m_scale = std::max(0.0f, float(m_track->width() - 2) / float(m_max - m_min));
    m_load->resize(scaled(m_posLoad), m_load->height());
    m_play->resize(scaled(m_posPlay), m_play->height());
    m_thumb->move(m_play->width(), m_thumb->y());
}

void TPlayProgress::layoutChildren()
{
    const int thumbWidth = m_thumb->width(), thumbHeight = m_thumb->height();
    const int trackHeight = m_play->height() + 2;
    m_track->setGeometry(thumbWidth / 2, (thumbHeight - trackHeight) / 2,
                         std::max(0, width() - thumbWidth), trackHeight);
    for (QLabel *fill : {m_load, m_play})
        fill->move(m_track->x() + 1, m_track->y() + 1);
    m_load->raise();
    m_play->raise();
    m_thumb->raise();
}

void TPlayProgress::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void TPlayProgress::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_thumb->Target = this;
    if (m_thumb->pixmap().isNull())
        m_thumb->resize(m_thumb->width(), height());
    layoutChildren();
    rescale();
}

void TPlayProgress::SetRange(int min, int max, int posPlay, int posLoad)
{
    min = std::max(0, min);
    if (min >= max)
        max = min + 1;
    posLoad = std::clamp(posLoad, min, max);
    posPlay = std::clamp(posPlay, min, max);
    if (m_hasLoadPicture && posLoad < posPlay)
        posPlay = posLoad;
    if (min != m_min || max != m_max) {
        m_min = min;
        m_max = max;
        rescale();
    }
    if (posLoad != m_posLoad) {
        m_posLoad = posLoad;
        m_load->resize(scaled(m_posLoad), m_load->height());
    }
    if (posPlay != m_posPlay) {
        m_posPlay = posPlay;
        m_dragPos = posPlay;
        m_play->resize(scaled(m_posPlay), m_play->height());
        m_thumb->move(m_play->width(), m_thumb->y());
        emit playPosChanged();
    }
}

void TPlayProgress::setPictureLoad(const QImage &image)
{
    m_hasLoadPicture = !image.isNull();
    m_load->setPixmap(QPixmap::fromImage(image));
    m_load->resize(m_load->width(), image.isNull() ? m_load->height() : image.height());
    layoutChildren();
}

void TPlayProgress::setPicturePlay(const QImage &image)
{
    m_play->setPixmap(QPixmap::fromImage(image));
    m_play->resize(m_play->width(), image.isNull() ? m_play->height() : image.height());
    m_load->resize(m_load->width(), m_play->height());
    layoutChildren();
}

void TPlayProgress::setPictureThumbNormal(const QImage &image)
{
    m_thumb->setNormalPicture(image);
    layoutChildren();
    rescale();
}

void TPlayProgress::setPictureThumbHot(const QImage &image)
{
    m_thumb->setHotPicture(image);
}

void TPlayProgress::setToolTipText(const QString &text)
{
    m_thumb->setToolTip(text);
}

void TPlayProgress::thumbDrag(int dx)
{
    const int x = m_thumb->x() + dx;
    if (x < 0 || x > scaled(m_max) || (m_hasLoadPicture && x > scaled(m_posLoad)))
        return;
    m_thumb->move(x, m_thumb->y());
    m_play->resize(x, m_play->height());
    m_dragPos = m_scale > 0 ? int(std::trunc(x / m_scale)) : m_min;
    emit thumbDragged();
}

void TPlayProgress::thumbDrop()
{
    if (m_scale <= 0)
        return; // no room on the track: the position stays as it is
    // A thumb dropped where the current position puts it keeps that position; converting the
    // truncated pixel width back would move it one unit down on every click.
    if (m_play->width() == scaled(m_posPlay))
        return;
    SetRange(m_min, m_max, int(std::trunc(m_play->width() / m_scale)), m_posLoad);
}

bool TPlayProgress::event(QEvent *event)
{
    if (int(event->type()) == folioman::kit::WM_THUMBDRAG) {
        thumbDrag(int(static_cast<KitMessage *>(event)->wParam()));
        return true;
    }
    if (int(event->type()) == folioman::kit::WM_THUMBDROP) {
        thumbDrop();
        return true;
    }
    return QFrame::event(event);
}

} // namespace folioman::kit
