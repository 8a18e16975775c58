#include "uPICWin.h"

#include "Error.h"
#include "ViewerSettings.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace folioman::viewer {

PictureView::PictureView(QWidget *parent) : QWidget(parent) {}

void PictureView::setImage(QImage image)
{
    m_image = std::move(image);
    m_scaled = QPixmap();
    update();
}

void PictureView::paintEvent(QPaintEvent *event)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    if (m_scaled.size() != size()) {
        m_scaled = QPixmap::fromImage(m_image.size() == size()
                                          ? m_image
                                          : m_image.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    QPainter p(this);
    p.drawPixmap(event->rect(), m_scaled, event->rect());
}

// The transparent layer over the scroll box's view that receives the mouse.
class PictureInput : public QWidget
{
public:
    PictureInput(QWidget *parent, TfrPICWin *pane) : QWidget(parent), m_pane(pane)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(false);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override { m_pane->Label1MouseDown(e->button(), e->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent *e) override { m_pane->Label1MouseMove(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent *e) override { m_pane->Label1MouseUp(e->button(), e->position().toPoint()); }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        // The second press of a double click is a press as well.
        m_pane->Label1MouseDown(e->button(), e->position().toPoint());
        if (e->button() == Qt::LeftButton)
            m_pane->Label1DblClick();
    }

private:
    TfrPICWin *m_pane;
};

TfrPICWin::TfrPICWin(QWidget *parent) : TfrBase(parent)
{
    setObjectName(QStringLiteral("frPICWin"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageBar = new QWidget(this);
    auto *bar = new QHBoxLayout(PageBar);
    bar->setContentsMargins(4, 2, 4, 2);
    PriorPage = new QPushButton(QStringLiteral("上一页"), PageBar);
    NextPage = new QPushButton(QStringLiteral("下一页"), PageBar);
    PageLabel = new QLabel(PageBar);
    bar->addWidget(PriorPage);
    bar->addWidget(PageLabel);
    bar->addWidget(NextPage);
    bar->addStretch();
    PageBar->hide();
    connect(PriorPage, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(NextPage, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    layout->addWidget(PageBar);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setBackgroundRole(QPalette::Base);
    layout->addWidget(ScrollBox1, 1);

    Image2 = new PictureView(ScrollBox1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->resize(0, 0);
    ScrollBox1->setWidget(Image2);

    Label1 = new PictureInput(ScrollBox1->viewport(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(ScrollBox1->viewport()->rect());
    Label1->raise();
    ScrollBox1->viewport()->installEventFilter(this);

    Failure = new QLabel(CannotShow, ScrollBox1->viewport());
    Failure->setObjectName(QStringLiteral("Failure"));
    Failure->setAlignment(Qt::AlignCenter);
    Failure->hide();
}

TfrPICWin::~TfrPICWin() = default;

bool TfrPICWin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize) {
        Label1->setGeometry(ScrollBox1->viewport()->rect());
        Failure->setGeometry(ScrollBox1->viewport()->rect());
        Label1->raise();
    }
    return TfrBase::eventFilter(watched, event);
}

QSize TfrPICWin::decodedSize() const
{
    return Image2->image().size();
}

const QImage &TfrPICWin::decodedImage() const
{
    return Image2->image();
}

void TfrPICWin::decode(QSize target)
{
    QImageReader reader(m_file);
    reader.setAutoTransform(true);
    if (m_page > 0 && !reader.jumpToImage(m_page))
        throw Error(CannotShow + m_file);
    // The scaled size is applied before the orientation tag turns the picture.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (turned)
        target.transpose();
    const QSize full = reader.size().isValid() ? reader.size() : (turned ? m_fullSize.transposed() : m_fullSize);
    // Never more pixels than the picture has, never fewer than are shown.
    if (target.isValid() && full.isValid() && target.width() < full.width() && target.height() < full.height())
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        throw Error(CannotShow + m_file);
    Image2->setImage(std::move(image));
}

void TfrPICWin::LoadPictureFile(const QString &file)
{
    folioman::kit::WaitCursor wait;
    m_file = file;
    m_fullSize = QSize();
    m_pageCount = 0;
    m_page = 0;
    m_zoom = 0;
    Image2->setImage(QImage());
    Image2->resize(0, 0);
    QImageReader reader(file);
    reader.setAutoTransform(true);
    QSize size;
    try {
        if (!reader.canRead())
            throw Error(CannotShow + file);
        // Counted before anything else is read: the TIFF reader counts no pages once it has
        // read the first page's size.
        m_pageCount = std::max(1, reader.imageCount());
        QImageReader sizer(file);
        sizer.setAutoTransform(true);
        size = sizer.size();
        // A picture turned by its orientation tag is shown turned.
        if (size.isValid() && (sizer.transformation() & QImageIOHandler::TransformationRotate90))
            size.transpose();
        if (!size.isValid()) {
            // A format that does not tell its size before decoding: decode it whole.
            const QImage image = reader.read();
            if (image.isNull())
                throw Error(CannotShow + file);
            size = image.size();
            Image2->setImage(image);
        }
        m_fullSize = size;
        // Decoding here finds a damaged file at once; it is decoded at the size Fit shows it.
        if (Image2->image().isNull())
            decode(fittedSize());
    } catch (const Error &) {
        m_fullSize = QSize();
        m_pageCount = 0;
        Image2->setImage(QImage());
        Failure->show();
        Failure->raise();
        Label1->raise();
        updatePageBar();
        throw;
    }
    Failure->hide();
    updatePageBar();
}

void TfrPICWin::Fit()
{
    if (!hasPicture())
        return;
    m_zoom = 0;
    m_zoomOutArmed = false;
    ScrollBox1->setAlignment(Qt::AlignCenter);
    Image2->resize(fittedSize());
    ensureResolution();
}

QSize TfrPICWin::fittedSize() const
{
    // Wider than the pane: the pane's width, the height in proportion; else its own size,
    // centred by the scroll box.
    const auto fit = [this](int W) {
        if (m_fullSize.width() <= W)
            return m_fullSize;
        const double ratio = double(m_fullSize.width()) / m_fullSize.height();
        return QSize(W, int(std::trunc(W / ratio)));
    };
    QSize shown = fit(width());
    // Taller than the pane: the vertical scroll bar takes its width, and the picture leaves
    // it that room so that no horizontal scroll bar is needed as well.
    if (shown.height() > ScrollBox1->height())
        shown = fit(width() - ScrollBox1->verticalScrollBar()->sizeHint().width());
    return shown.expandedTo(QSize(1, 1));
}

void TfrPICWin::ensureResolution()
{
    const QSize shown = Image2->size();
    const QSize have = decodedSize();
    if (have.isValid() && (have == m_fullSize || (have.width() >= shown.width() && have.height() >= shown.height())))
        return;
    decode(shown);
}

void TfrPICWin::applyZoom()
{
    const int W = ScrollBox1->viewport()->width();
    const double R = double(m_fullSize.width()) / m_fullSize.height();
    const int w = int(std::trunc((m_zoom + 1) * W));
    const int h = int(std::trunc((m_zoom + 1) * W / R));
    ScrollBox1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Image2->resize(std::max(1, w), std::max(1, h));
    ensureResolution();
    if (w > ScrollBox1->viewport()->width())
        ScrollBox1->horizontalScrollBar()->setValue((w - ScrollBox1->viewport()->width()) / 2);
}

void TfrPICWin::Label1MouseDown(Qt::MouseButton button, const QPoint &pos)
{
    if (button != Qt::LeftButton || !hasPicture())
        return;
    const QRect img = Image2->geometry();
    const QSize box = ScrollBox1->viewport()->size();
    m_dragOrigin = pos;
    m_dragMin = QPoint(pos.x() + box.width() - img.width() - img.left(),
                       pos.y() + box.height() - img.height() - img.top());
    m_dragMax = QPoint(pos.x() - img.left(), pos.y() - img.top());
    m_dragging = true;
}

void TfrPICWin::Label1MouseMove(const QPoint &pos)
{
    if (!m_dragging)
        return;
    const int x = std::clamp(pos.x(), std::min(m_dragMin.x(), m_dragMax.x()), std::max(m_dragMin.x(), m_dragMax.x()));
    const int y = std::clamp(pos.y(), std::min(m_dragMin.y(), m_dragMax.y()), std::max(m_dragMin.y(), m_dragMax.y()));
    QScrollBar *h = ScrollBox1->horizontalScrollBar();
    QScrollBar *v = ScrollBox1->verticalScrollBar();
    h->setValue(h->value() - (x - m_dragOrigin.x()));
    v->setValue(v->value() - (y - m_dragOrigin.y()));
}

void TfrPICWin::Label1MouseUp(Qt::MouseButton button, const QPoint &)
{
    m_dragging = false;
    if (!hasPicture())
        return; // zooming an empty pane does nothing
    if (button == Qt::LeftButton) {
        if (!m_zoomOutArmed)
            return;
        m_zoomOutArmed = false;
        m_zoom -= 0.2;
        if (m_zoom <= -0.8)
            m_zoom = 0.8;
        applyZoom();
    } else if (button == Qt::RightButton) {
        if (m_zoom <= 0)
            m_zoom = 1.0;
        m_zoom += 0.2;
        if (m_zoom > 2.0)
            m_zoom = -0.2;
        applyZoom();
    }
}

void TfrPICWin::Label1DblClick()
{
    if (hasPicture())
        m_zoomOutArmed = true;
}

void TfrPICWin::showPage(int page)
{
    if (!hasPicture() || page < 0 || page >= m_pageCount || page == m_page)
        return;
    m_page = page;
    QImageReader reader(m_file);
    if (reader.jumpToImage(page) && reader.size().isValid())
        m_fullSize = reader.size();
    Image2->setImage(QImage());
    try {
        decode(fittedSize());
    } catch (const Error &) {
        Failure->show();
        Failure->raise();
    }
    Fit();
    updatePageBar();
    emit pageChanged(page);
}

void TfrPICWin::updatePageBar()
{
    PageBar->setVisible(m_pageCount > 1);
    PageLabel->setText(QStringLiteral("第 %1/%2 页").arg(m_page + 1).arg(m_pageCount));
    PriorPage->setEnabled(m_page > 0);
    NextPage->setEnabled(m_page + 1 < m_pageCount);
}

} // namespace folioman::viewer
