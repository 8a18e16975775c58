#include "SkinForm.h"

#include "Gbk.h"
#include "KitFont.h"
#include "KitMessage.h"

#include <QApplication>
#include <QFile>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QStyle>

namespace folioman::kit {

using folioman::kit::KitMessage;

namespace {

// The caption band of the desktop the window programs were laid out for, when the style
// does not say.
constexpr int kDefaultCaptionHeight = 23;
constexpr int kToolButtonWidth = 72;
constexpr int kToolButtonHeight = 76;

QPainterPath roundedOutline(const QRectF &r, qreal corner)
{
    QPainterPath path;
    path.addRoundedRect(r, corner / 2, corner / 2);
    return path;
}

} // namespace

TSkinForm::TSkinForm(BorderIcons icons, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_drag(nullptr, this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_baseColor = QColor(50, 150, 190, 255);
    m_outerBorderColor = QColor(0, 0, 0, 150);
    m_innerBorderColor = QColor(255, 255, 255, 150);
    m_captionFont = folioman::kit::pointFont(QStringLiteral("Tahoma"), 8);
    m_captionFont.setWeight(QFont::DemiBold);
    m_toolFont = m_captionFont;
    const int styleHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    m_titleHeight = styleHeight > 0 ? styleHeight : kDefaultCaptionHeight;

    if (icons & biMinimize)
        addControl(SystemButton, 0, 0, 30, 19, IdMinimize);
    if (icons & biMaximize)
        addControl(SystemButton, 0, 0, 30, 19, IdMaximize);
    if (icons & biHelp)
        addControl(SystemButton, 0, 0, 30, 19, IdHelp);
    if (icons & biSystemMenu)
        addControl(SystemButton, 0, 0, 39, 19, IdClose);
    m_systemButtonCount = controlCount();
    updateChildArea();
}

TSkinForm::~TSkinForm() = default;

void TSkinForm::SetBaseColor(TColor color, bool repaint)
{
    m_baseColor = folioman::kit::toQColor(color);
    if (repaint)
        RefreshSkin();
}

void TSkinForm::SetTitleHeight(int value)
{
    m_titleHeight = value;
    updateChildArea();
}

void TSkinForm::SetToolbarHeight(int value)
{
    m_toolbarHeight = value;
    updateChildArea();
}

int TSkinForm::AddToolButton(int id, const QString &caption, const QString &resName,
                             const QString &resType)
{
    const int index =
        addControl(ToolButton, m_nextToolX, m_titleHeight, kToolButtonWidth, kToolButtonHeight, id);
    m_nextToolX += kToolButtonWidth + m_toolGap;
    SetControlCaption(index, caption);
    LoadControlImage(index, resName, resType);
    updateChildArea();
    return index;
}

void TSkinForm::CheckToolButton(int id)
{
    for (int i = 0; i < controlCount(); ++i) {
        TSkinControl &c = m_controls[i];
        if (c.Kind != ToolButton)
            continue;
        if (c.Id == id) {
            c.Checked = true;
            redrawControl(i);
        } else if (c.Checked) {
            c.Checked = false;
            redrawControl(i);
        }
    }
}

void TSkinForm::SetControlCaption(int index, const QString &caption)
{
    if (index < 0 || index >= controlCount())
        return;
    TSkinControl &c = m_controls[index];
    c.Caption = caption;
    c.CaptionLength = caption.isEmpty() ? 0 : folioman::win::gbkLength(caption);
}

void TSkinForm::LoadControlImage(int index, const QString &resName, const QString &resType)
{
    if (index < 0 || index >= controlCount())
        return;
    TSkinControl &c = m_controls[index];
    c.Image = QImage();
    c.HasImage = false;
    // Pictures are compiled into the program as :/<type>/<name>; a missing one leaves the
    // button without a picture.
    for (const QString &path : {QStringLiteral(":/%1/%2").arg(resType, resName),
                                QStringLiteral(":/%1/%2.png").arg(resType, resName)}) {
        if (!QFile::exists(path))
            continue;
        QImage image(path);
        if (!image.isNull()) {
            c.Image = image;
            c.HasImage = true;
        }
        break;
    }
}

QRect TSkinForm::GetControlRect(int index) const
{
    return m_controls.at(index).Bounds;
}

void TSkinForm::RefreshSkin()
{
    if (!isVisible() || isMinimized())
        return;
    rebuildSurfaces();
    update();
}

int TSkinForm::indexOfSystemButton(int id) const
{
    for (int i = 0; i < m_systemButtonCount; ++i)
        if (m_controls.at(i).Id == id)
            return i;
    return -1;
}

int TSkinForm::controlAtPos(const QPoint &pos) const
{
    for (int i = 0; i < controlCount(); ++i) {
        const QRect &b = m_controls.at(i).Bounds;
        // Right and bottom edges belong to the next control.
        if (pos.x() >= b.left() && pos.x() < b.left() + b.width() && pos.y() >= b.top() &&
            pos.y() < b.top() + b.height())
            return i;
    }
    return -1;
}

int TSkinForm::addControl(quint8 kind, int x, int y, int width, int height, int id)
{
    TSkinControl c;
    c.Kind = kind;
    c.Id = id;
    m_controls.append(c);
    const int index = controlCount() - 1;
    setControlBounds(index, x, y, width, height);
    return index;
}

void TSkinForm::setControlBounds(int index, int x, int y, int width, int height)
{
    TSkinControl &c = m_controls[index];
    c.X = x;
    c.Y = y;
    if (width >= 0)
        c.Width = width;
    if (height >= 0)
        c.Height = height;
    c.Bounds = QRect(c.X, c.Y, c.Width, c.Height);
}

void TSkinForm::setHotIndex(int index)
{
    moveMark(m_hotIndex, index, &TSkinControl::Hot);
}

void TSkinForm::setPressedIndex(int index)
{
    moveMark(m_pressedIndex, index, &TSkinControl::Pressed);
}

void TSkinForm::moveMark(int &current, int index, bool TSkinControl::*mark)
{
    if (index == current)
        return;
    const int old = current;
    current = index;
    if (old >= 0 && old < controlCount()) {
        m_controls[old].*mark = false;
        redrawControl(old);
    }
    if (index >= 0 && index < controlCount()) {
        m_controls[index].*mark = true;
        redrawControl(index);
    }
}

void TSkinForm::releaseSurfaces()
{
    m_background = QImage();
    m_composite = QImage();
}

void TSkinForm::rebuildSurfaces()
{
    releaseSurfaces();
    m_zoomed = isMaximized();
    const QSize size = this->size();
    if (size.isEmpty())
        return;
    m_background = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_composite = QImage(size, QImage::Format_ARGB32_Premultiplied);
    renderBackground();
    renderControls();
    if (m_zoomed) {
        setMask(QRegion(0, 0, size.width(), size.height()));
    } else {
        const QPainterPath path =
            roundedOutline(QRectF(0, 0, size.width() + 1, size.height() + 1), 4);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
}

void TSkinForm::renderBackground()
{
    const int w = m_background.width(), h = m_background.height();
    m_background.fill(m_baseColor);
    QPainter p(&m_background);
    p.setRenderHint(QPainter::Antialiasing);
    // Pixel centres lie half a pixel in; one-pixel outlines on whole coordinates stay crisp.
    p.translate(0.5, 0.5);
    p.setBrush(Qt::NoBrush);
    if (m_zoomed) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(m_outerBorderColor, 1));
        p.drawRect(QRectF(0, 0, w - 1, h - 1));
        p.setPen(QPen(m_innerBorderColor, 1));
        p.drawRect(QRectF(1, 1, w - 3, h - 3));
    } else {
        p.setPen(QPen(m_outerBorderColor, 1));
        p.drawPath(roundedOutline(QRectF(0, 0, w - 1, h - 1), 6));
        p.setPen(QPen(m_innerBorderColor, 1));
        p.drawPath(roundedOutline(QRectF(1, 1, w - 3, h - 3), 6));
    }
    p.resetTransform();
    const QIcon icon = windowIcon();
    if (!icon.isNull() && !icon.availableSizes().isEmpty())
        p.drawPixmap(QRect(5, 5, 16, 16), icon.pixmap(16, 16));
    const QString caption = windowTitle().left(259);
    const QRect r = captionRect();
    if (!caption.isEmpty() && r.width() > 0) {
        p.setFont(m_captionFont);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        const TextOnColour colours = textColoursOn(m_background.pixelColor(r.center()));
        p.setClipRect(r);
        p.setPen(colours.shadow);
        p.drawText(r.translated(1, 1), flags, caption);
        p.setPen(colours.text);
        p.drawText(r, flags, caption);
    }
}

QRect TSkinForm::captionRect() const
{
    const int w = width();
    QRect r(25, 5, w - 100 - 25, 16);
    // Tool buttons that reach into the caption band push the caption past them, so that it is
    // never drawn over a button's picture or frame.
    for (const TSkinControl &c : m_controls)
        if (c.Kind == ToolButton && c.Bounds.intersects(r))
            r.setLeft(c.Bounds.right() + 9);
    // Nor does it run under the system buttons, laid out from the right edge.
    int systemLeft = w - 2;
    for (const TSkinControl &c : m_controls)
        if (c.Kind == SystemButton)
            systemLeft -= c.Width;
    r.setRight(qMin(r.right(), systemLeft - 5));
    return r.width() >= 16 ? r : QRect();
}

void TSkinForm::renderControls()
{
    int x = m_composite.width() - 2;
    for (int id : {IdClose, IdMaximize, IdMinimize, IdHelp}) {
        const int i = indexOfSystemButton(id);
        if (i < 0)
            continue;
        x -= m_controls.at(i).Width;
        setControlBounds(i, x, 2, -1, -1);
    }
    m_composite = m_background.copy();
    QPainter p(&m_composite);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const TSkinControl &c : std::as_const(m_controls))
        drawControl(p, c);
}

void TSkinForm::redrawControl(int index)
{
    if (m_composite.isNull() || index < 0 || index >= controlCount())
        return;
    const TSkinControl &c = m_controls.at(index);
    QPainter p(&m_composite);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(c.Bounds.topLeft(), m_background, c.Bounds);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(c.Bounds);
    drawControl(p, c);
    p.end();
    update(c.Bounds);
}

void TSkinForm::drawControl(QPainter &painter, const TSkinControl &control) const
{
    painter.save();
    if (control.Kind == ToolButton)
        drawToolButton(painter, control);
    else if (control.Kind == SystemButton)
        drawSystemButton(painter, control);
    painter.restore();
}

void TSkinForm::drawToolButton(QPainter &p, const TSkinControl &c) const
{
    if (c.Checked || c.Pressed || c.Hot) {
        const bool strong = c.Checked || c.Pressed;
        const int a1 = strong ? 20 : 15, a2 = strong ? 60 : 40, a3 = strong ? 120 : 90,
                  a4 = strong ? 70 : 50;
        p.setRenderHint(QPainter::Antialiasing);
        auto rounded = [](qreal x, qreal y, qreal w, qreal h) {
            QPainterPath path;
            path.addRoundedRect(QRectF(x + 0.5, y + 0.5, w, h), 5, 5);
            return path;
        };
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, a1), 1));
        p.drawPath(rounded(c.X, c.Y, c.Width - 2, c.Height - 2));
        p.setPen(QPen(QColor(0, 0, 0, a2), 1));
        p.drawPath(rounded(c.X + 1, c.Y + 1, c.Width - 4, c.Height - 4));
        const QPainterPath inner = rounded(c.X + 2, c.Y + 2, c.Width - 6, c.Height - 6);
        p.fillPath(inner, QColor(255, 255, 255, a4));
        p.setPen(QPen(QColor(255, 255, 255, a3), 1));
        p.drawPath(inner);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    if (c.HasImage) {
        const qreal iw = qMin(c.Image.width(), 48), ih = qMin(c.Image.height(), 48);
        const QRectF target(c.X + (c.Width - iw) / 2, c.Y + (c.Height - ih - 20) / 2, iw, ih);
        p.drawImage(target, c.Image);
    }
    if (c.CaptionLength > 0) {
        p.setFont(m_toolFont);
        const QRectF r(c.X + 1, c.Y + c.Height - 19, c.Width - 1, 18);
        const QPoint probe = r.center().toPoint();
        const QColor under = m_background.rect().contains(probe) ? m_background.pixelColor(probe)
                                                                  : palette().color(QPalette::Window);
        const TextOnColour colours = textColoursOn(under);
        p.setPen(colours.shadow);
        p.drawText(r.translated(1, 1), Qt::AlignCenter, c.Caption);
        p.setPen(colours.text);
        p.drawText(r, Qt::AlignCenter, c.Caption);
    }
}

void TSkinForm::drawSystemButton(QPainter &p, const TSkinControl &c) const
{
    const int id = (c.Id == IdMaximize && m_zoomed) ? IdRestore : c.Id;
    const bool isClose = id == IdClose;
    if (c.Pressed || c.Hot) {
        QColor top;
        if (isClose)
            top = c.Pressed ? QColor(128, 0, 0, 180) : QColor(255, 0, 0, 180);
        else
            top = c.Pressed ? QColor(0, 0, 0, 90) : QColor(255, 255, 255, 60);
        const int w = isClose ? c.Width - 1 : c.Width - 3;
        QLinearGradient g(0, c.Y, 0, c.Y + c.Height);
        g.setColorAt(0, top);
        g.setColorAt(1, QColor(top.red(), top.green(), top.blue(), 0));
        p.fillRect(QRectF(c.X + 1, c.Y, w, c.Height), g);
        p.fillRect(QRectF(c.X, c.Y, w, c.Height), g);
    }

    qreal gx = c.X + (c.Width - 11) / 2.0 - 1;
    qreal gy = c.Y + (c.Height - 9) / 2.0 - 1;
    if (id != IdRestore) {
        gx = qreal(int(gx));
        gy = qreal(int(gy));
    }
    QPainterPath glyph;
    glyph.setFillRule(Qt::WindingFill);
    auto add = [&](qreal x, qreal y, qreal w, qreal h) { glyph.addRect(gx + x, gy + y, w, h); };
    switch (id) {
    case IdMinimize:
        add(0, 7, 11, 2);
        break;
    case IdMaximize:
        add(0, 1, 11, 2), add(0, 8, 11, 1), add(0, 1, 1, 8), add(10, 1, 1, 8);
        break;
    case IdRestore:
        add(-1, 3, 10, 2), add(-1, 3, 1, 6), add(8, 3, 1, 6), add(-1, 8, 10, 1);
        add(1, 1, 10, 1), add(1, 1, 1, 2), add(10, 1, 1, 6), add(8, 7, 3, 1);
        break;
    case IdClose:
        for (int i = 0; i <= 8; ++i)
            add(i, i, 3, 1), add(8 - i, i, 3, 1);
        break;
    case IdHelp:
        add(0, 0, 11, 2), add(0, 8, 11, 1), add(0, 0, 1, 9), add(10, 0, 1, 9);
        add(3, 4, 5, 1), add(4, 5, 3, 1), add(5, 6, 1, 1);
        break;
    default:
        break;
    }
    p.setRenderHint(QPainter::Antialiasing);
    const QPen halo(QColor(0, 0, 0, 50), 1);
    QPainterPathStroker stroker;
    stroker.setWidth(1);
    stroker.setCurveThreshold(0.25);
    QPainterPath widened = glyph;
    for (int pass = 0; pass < 2; ++pass) {
        widened = stroker.createStroke(widened).united(widened);
        p.strokePath(widened, halo);
    }
    p.fillPath(glyph, Qt::white);
    p.setRenderHint(QPainter::Antialiasing, false);

    if (!isClose) {
        QLinearGradient light(0, c.Y, 0, c.Y + c.Height);
        light.setColorAt(0, QColor(255, 255, 255, 120));
        light.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(QRect(c.X + c.Width - 1, c.Y, 1, c.Height), light);
        QLinearGradient dark(0, c.Y, 0, c.Y + c.Height);
        dark.setColorAt(0, QColor(0, 0, 0, 90));
        dark.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRect(c.X + c.Width - 2, c.Y, 1, c.Height), dark);
    }
}

void TSkinForm::updateChildArea()
{
    bool hasToolButton = false;
    for (const TSkinControl &c : std::as_const(m_controls))
        hasToolButton = hasToolButton || c.Kind == ToolButton;
    const int top = 2 + m_titleHeight + (hasToolButton ? m_toolbarHeight : 0);
    setContentsMargins(2, top, 2, 2);
}

void TSkinForm::skinClick(int id, int index)
{
    if (index < 0 || index >= controlCount())
        return;
    const TSkinControl &c = m_controls.at(index);
    if (c.Kind == SystemButton) {
        const int effective = (id == IdMaximize && isMaximized()) ? IdRestore : id;
        switch (effective) {
        case IdClose: close(); break;
        case IdRestore: showNormal(); break;
        case IdMaximize: showMaximized(); break;
        case IdMinimize: showMinimized(); break;
        case IdHelp:
            QCoreApplication::postEvent(this, new KitMessage(folioman::kit::WM_SKINCOMMAND, id, index));
            break;
        default: break;
        }
    } else {
        QCoreApplication::postEvent(this, new KitMessage(folioman::kit::WM_SKINCOMMAND, id, index));
    }
}

bool TSkinForm::event(QEvent *event)
{
    const int type = int(event->type());
    if (type == folioman::kit::WM_SKINCLICK || type == folioman::kit::WM_SKINCOMMAND) {
        auto *message = static_cast<KitMessage *>(event);
        if (type == folioman::kit::WM_SKINCLICK)
            skinClick(int(message->wParam()), int(message->lParam()));
        else
            emit skinCommand(int(message->wParam()), int(message->lParam()));
        return true;
    }
    return QWidget::event(event);
}

void TSkinForm::paintEvent(QPaintEvent *)
{
    if (m_composite.isNull() || m_composite.size() != size())
        rebuildSurfaces();
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, m_composite);
}

void TSkinForm::resizeEvent(QResizeEvent *event)
{
    releaseSurfaces();
    QWidget::resizeEvent(event);
}

void TSkinForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::WindowTitleChange ||
        event->type() == QEvent::WindowIconChange) {
        releaseSurfaces();
        update();
    }
    QWidget::changeEvent(event);
}

void TSkinForm::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (m_drag.active()) {
        m_drag.follow(event->globalPosition().toPoint(), event->buttons() & Qt::LeftButton);
        if (m_drag.dragged())
            return;
    }
    setHotIndex(controlAtPos(event->position().toPoint()));
}

void TSkinForm::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int i = controlAtPos(event->position().toPoint());
    setPressedIndex(i);
    if (i == -1)
        m_drag.begin(event->globalPosition().toPoint());
    else
        QWidget::mousePressEvent(event);
}

void TSkinForm::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const bool dragged = m_drag.dragged();
    m_drag.end();
    const int i = controlAtPos(event->position().toPoint());
    setPressedIndex(-1);
    // The control under the pointer at release decides, not the one that was pressed.
    if (!dragged && i >= 0 && i < controlCount())
        QCoreApplication::postEvent(this, new KitMessage(folioman::kit::WM_SKINCLICK,
                                                         m_controls.at(i).Id, i));
}

void TSkinForm::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setPressedIndex(-1);
    setHotIndex(-1);
}

} // namespace folioman::kit
