#include "IceTabSet.h"

#include "Colors.h"
#include "Error.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWindow>

#include <algorithm>

namespace folioman::kit {

using folioman::kit::toQColor;
using folioman::kit::withAlpha;

namespace {

// The strip's colours are written the way the rest of the suite stores them: $00BBGGRR.
TIceFont iceFont(TColor colour)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(9);
    return {font, toQColor(colour)};
}

bool inByte(int value) { return value >= 0 && value <= 255; }

} // namespace

// ---------------------------------------------------------------------------------------------
// TIceTab

TIceTab::TIceTab(TIceTabList *list) : m_list(list) {}

void TIceTab::SetCaption(const QString &value)
{
    if (m_caption == value)
        return;
    m_caption = value;
    m_list->TabChanged();
}

void TIceTab::SetModified(bool value)
{
    if (m_modified == value)
        return;
    m_modified = value;
    m_list->TabChanged();
}

void TIceTab::SetImageIndex(int value)
{
    if (m_imageIndex == value)
        return;
    m_imageIndex = value;
    m_list->TabChanged();
}

void TIceTab::SetSelected(bool value)
{
    if (m_selected == value)
        return;
    m_selected = value;
    if (value) {
        for (int i = 0; i < m_list->Count(); ++i) {
            TIceTab *other = m_list->GetItem(i);
            if (other != this && other->m_selected)
                other->SetSelected(false);
        }
    }
    m_list->TabSelected(this, value);
}

int TIceTab::Index() const { return m_list->IndexOf(this); }

QString TIceTab::DisplayName() const
{
    return m_caption.isEmpty() ? QStringLiteral("TIceTab") : m_caption;
}

// ---------------------------------------------------------------------------------------------
// TIceTabList

TIceTab *TIceTabList::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[size_t(index)].get();
}

int TIceTabList::IndexOf(const TIceTab *tab) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items[size_t(i)].get() == tab)
            return i;
    }
    return -1;
}

TIceTab *TIceTabList::Add()
{
    m_items.push_back(std::make_unique<TIceTab>(this));
    return m_items.back().get();
}

void TIceTabList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_items.erase(m_items.begin() + index);
}

void TIceTabList::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    auto item = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
}

void TIceTabList::TabSelected(TIceTab *tab, bool selected) { m_owner->TabSelected(tab, selected); }

void TIceTabList::TabChanged() { m_owner->update(); }

// ---------------------------------------------------------------------------------------------
// TIceTabSet: model and operations

TIceTabSet::TIceTabSet(QWidget *parent)
    : QWidget(parent),
      m_tabs(this),
      m_font(iceFont(0x918E7D)),
      m_selectedFont(iceFont(clBlack)),
      m_modifiedFont(iceFont(0x0080FF)),
      m_tabBorderColor(toQColor(0x675743)),
      m_tabCloseColor(toQColor(0x9E937E)),
      m_arrowColor(toQColor(clRed)),
      m_arrowHighlightColor(toQColor(clYellow)),
      m_tabStartColor(toQColor(0xE7E7E7)),
      m_tabStopColor(toQColor(0xF0ECE8)),
      m_selectedTabStartColor(toQColor(0xF2EFEC)),
      m_selectedTabStopColor(toQColor(clWhite)),
      m_modifiedTabStartColor(toQColor(0xE4DDD6)),
      m_modifiedTabStopColor(toQColor(0xE4DDD6)),
      m_backgroundStartColor(toQColor(0xD5D3CE)),
      m_backgroundStopColor(toQColor(0xD5D3CE))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    resize(185, 32);
}

TIceTabSet::~TIceTabSet() = default;

TIceTab *TIceTabSet::AddTab(const QString &caption, int imageIndex, QWidget *control)
{
    TIceTab *tab = m_tabs.Add();
    tab->m_caption = caption;
    tab->m_imageIndex = imageIndex;
    tab->m_control = control;
    update();
    return tab;
}

void TIceTabSet::Forget(const TIceTab *tab)
{
    if (m_hotCloseTab == tab)
        m_hotCloseTab = nullptr;
    m_dragIndex = -1;
    m_dropIndex = -1;
    m_dragging = false;
}

int TIceTabSet::RemoveTab(TIceTab *tab)
{
    const int i = m_tabs.IndexOf(tab);
    if (i < 0)
        return -1;
    const bool wasSelected = tab->Selected();
    Forget(tab);
    m_tabs.Delete(i);
    // Both steps go through the setter on purpose: the pages behind the strip follow its
    // OnTabActive/OnTabSelected events.
    if (m_tabIndex >= i)
        SetTabIndex(m_tabIndex - 1);
    if (wasSelected)
        SetTabIndex(i < m_tabs.Count() ? i : m_tabs.Count() - 1);
    update();
    return i;
}

void TIceTabSet::SelectTab(TIceTab *tab)
{
    if (tab)
        tab->SetSelected(true);
}

TIceTab *TIceTabSet::GetActiveTab() const { return m_tabs.GetItem(m_tabIndex); }

void TIceTabSet::SetActiveTab(TIceTab *tab)
{
    if (tab)
        tab->SetSelected(true);
    else
        SetTabIndex(-1);
}

void TIceTabSet::SetTabIndex(int value)
{
    if (value < -1 || value >= m_tabs.Count())
        throw folioman::Error(QStringLiteral("标签索引超界"));
    m_tabIndex = value;
    if (value == -1) {
        DeselectAll();
        update();
        return;
    }
    TIceTab *tab = m_tabs.GetItem(value);
    tab->SetSelected(true);
    emit OnTabActive(this, tab);
    emit OnTabSelected(this, tab, false);
    update();
}

void TIceTabSet::DeselectAll()
{
    for (int i = 0; i < m_tabs.Count(); ++i)
        m_tabs.GetItem(i)->SetSelected(false);
}

void TIceTabSet::TabSelected(TIceTab *tab, bool selected)
{
    if (!selected)
        return;
    MakeTabVisible(tab);
    const int index = m_tabs.IndexOf(tab);
    // A tab chosen by its close cross or put in place by a drop changes no page.
    if (!m_closePressedTab && !m_tabMovedByDrag && index != m_tabIndex) {
        emit OnTabSelected(this, tab, true);
        emit OnTabActive(this, tab);
    }
    m_tabIndex = index;
}

void TIceTabSet::MakeTabVisible(TIceTab *tab)
{
    m_visibleCount = LayoutTabs(m_indentLeft, TabsRight(), tab);
    update();
}

void TIceTabSet::ScrollTabs(int direction)
{
    if (direction == 1) {
        if (m_firstVisible > 0)
            --m_firstVisible;
    } else if (direction == 2) {
        if (m_firstVisible < m_tabs.Count() - m_visibleCount)
            ++m_firstVisible;
    }
    update();
    ScrollButtonClick(direction);
}

void TIceTabSet::ScrollButtonClick(int direction) { emit OnScrollButtonClick(this, direction); }

// ---------------------------------------------------------------------------------------------
// Property setters

void TIceTabSet::SetFont(const TIceFont &value) { Assign(m_font, value); }
void TIceTabSet::SetSelectedFont(const TIceFont &value) { Assign(m_selectedFont, value); }
void TIceTabSet::SetModifiedFont(const TIceFont &value) { Assign(m_modifiedFont, value); }
void TIceTabSet::SetTabBorderColor(const QColor &value) { Assign(m_tabBorderColor, value); }
void TIceTabSet::SetMinTabWidth(int value) { Assign(m_minTabWidth, value); }
void TIceTabSet::SetMaxTabWidth(int value) { Assign(m_maxTabWidth, value); }
void TIceTabSet::SetTabWidth(int value) { Assign(m_tabWidth, value); }
void TIceTabSet::SetTabHeight(int value) { Assign(m_tabHeight, value); }
void TIceTabSet::SetEdgeWidth(int value) { Assign(m_edgeWidth, value); }
void TIceTabSet::SetTaboverlap(int value) { Assign(m_taboverlap, value); }
void TIceTabSet::SetShowCloseBtn(bool value) { Assign(m_showCloseBtn, value); }
void TIceTabSet::SetShowNewTab(bool value) { Assign(m_showNewTab, value); }
void TIceTabSet::SetTabCloseColor(const QColor &value) { Assign(m_tabCloseColor, value); }
void TIceTabSet::SetArrowColor(const QColor &value) { Assign(m_arrowColor, value); }
void TIceTabSet::SetArrowHighlightColor(const QColor &value) { Assign(m_arrowHighlightColor, value); }
void TIceTabSet::SetAutoTabWidth(bool value) { Assign(m_autoTabWidth, value); }
void TIceTabSet::SetTabStartColor(const QColor &value) { Assign(m_tabStartColor, value); }
void TIceTabSet::SetTabStopColor(const QColor &value) { Assign(m_tabStopColor, value); }
void TIceTabSet::SetIndentLeft(int value) { Assign(m_indentLeft, value); }
void TIceTabSet::SetIndentRight(int value) { Assign(m_indentRight, value); }
void TIceTabSet::SetSelectedTabStartColor(const QColor &value) { Assign(m_selectedTabStartColor, value); }
void TIceTabSet::SetSelectedTabStopColor(const QColor &value) { Assign(m_selectedTabStopColor, value); }
void TIceTabSet::SetModifiedTabStartColor(const QColor &value) { Assign(m_modifiedTabStartColor, value); }
void TIceTabSet::SetModifiedTabStopColor(const QColor &value) { Assign(m_modifiedTabStopColor, value); }
void TIceTabSet::SetBackgroundStartColor(const QColor &value) { Assign(m_backgroundStartColor, value); }
void TIceTabSet::SetBackgroundStopColor(const QColor &value) { Assign(m_backgroundStopColor, value); }

void TIceTabSet::SetImages(const QList<QPixmap> &value)
{
    m_images = value;
    update();
}

// Out-of-range alpha values are ignored rather than clamped, so a bad value in a form's
// settings leaves the strip as it was.
void TIceTabSet::SetTabStartAlpha(int value)
{
    if (inByte(value))
        Assign(m_tabStartAlpha, value);
}

void TIceTabSet::SetTabStopAlpha(int value)
{
    if (inByte(value))
        Assign(m_tabStopAlpha, value);
}

void TIceTabSet::SetBackgroundStartAlpha(int value)
{
    if (inByte(value))
        Assign(m_backgroundStartAlpha, value);
}

void TIceTabSet::SetBackgroundStopAlpha(int value)
{
    if (inByte(value))
        Assign(m_backgroundStopAlpha, value);
}

void TIceTabSet::SetBackgroundAlphaByte(int value)
{
    if (value >= 0 && value <= 100)
        Assign(m_backgroundAlphaByte, value);
}

// ---------------------------------------------------------------------------------------------
// Layout

int TIceTabSet::TabsRight() const
{
    int edge = width() - 37;
    if (m_showNewTab)
        edge -= m_edgeWidth + 10;
    return edge - m_edgeWidth - m_indentRight;
}

bool TIceTabSet::HasCloseCross(const TIceTab *tab) const
{
    return m_showCloseBtn && tab->ShowCloseBtn();
}

bool TIceTabSet::HasImage(const TIceTab *tab) const
{
    return !m_images.isEmpty() && tab->ImageIndex() >= 0 && tab->ImageIndex() < m_images.size();
}

const TIceFont &TIceTabSet::TabFont(const TIceTab *tab) const
{
    return tab->Selected() ? m_selectedFont : tab->Modified() ? m_modifiedFont : m_font;
}

// Measured in the font the caption is drawn in, so that a selected tab's wider caption keeps
// clear of its close cross.
int TIceTabSet::MeasureText(const TIceTab *tab) const
{
    return qRound(QFontMetricsF(TabFont(tab).Font).horizontalAdvance(tab->Caption()));
}

int TIceTabSet::AutoWidth(const TIceTab *tab, int cap) const
{
    const bool cross = HasCloseCross(tab);
    const int image = HasImage(tab) ? m_images.first().width() + 4 : 0;
    int w = MeasureText(tab) + 2 * m_edgeWidth + (cross ? 8 : 1) + image;
    if (cap > 0)
        w = std::min(w, cap);
    if (m_minTabWidth != 0)
        w = std::max(w, m_minTabWidth);
    return std::max(w, 2 * m_edgeWidth + (cross ? 10 : 0) + image);
}

int TIceTabSet::LayoutTabs(int left, int right, TIceTab *tab)
{
    const int count = m_tabs.Count();
    const int target = tab ? m_tabs.IndexOf(tab) : -1;
    if (target >= 0 && target < m_firstVisible)
        m_firstVisible = target;
    m_firstVisible = std::clamp(m_firstVisible, 0, std::max(0, count - 1));

    int cap = 0;
    if (m_autoTabWidth && count > 0) {
        cap = m_maxTabWidth != 0 ? m_maxTabWidth + 2 * m_edgeWidth : right / count + m_edgeWidth;
        if (m_maxTabWidth > 0)
            cap = std::min(cap, m_maxTabWidth + 2 * m_edgeWidth);
    }

    for (;;) {
        for (int k = 0; k < count; ++k)
            m_tabs.GetItem(k)->SetBounds(0, 0);
        bool found = target < 0;
        bool restart = false;
        int x = left;
        int i = m_firstVisible;
        for (; i < count && x < right; ++i) {
            TIceTab *t = m_tabs.GetItem(i);
            const int w = m_autoTabWidth ? AutoWidth(t, cap) : m_tabWidth + 2 * m_edgeWidth;
            t->SetBounds(x, w);
            x += w + m_taboverlap - m_edgeWidth;
            if (x > right) {
                if (i == m_firstVisible) {
                    // A tab wider than the strip is shown cut at the right edge; dropping it
                    // as well would leave the strip empty however far it scrolls.
                    t->SetBounds(t->Left(), right - t->Left());
                    ++i;
                    found = found || i - 1 == target;
                    break;
                }
                t->SetBounds(0, 0);
                restart = !found || i == target;
                break;
            }
            if (i == target)
                found = true;
        }
        if (!found && target > m_firstVisible)
            restart = true;
        if (!restart)
            return i - m_firstVisible;
        ++m_firstVisible;
    }
}

// ---------------------------------------------------------------------------------------------
// Hit tests

QRect TIceTabSet::ArrowArea() const { return QRect(width() - 38, height() / 2 - 9, 37, 18); }

QRect TIceTabSet::LeftArrowBox() const
{
    const QRect a = ArrowArea();
    return QRect(QPoint(a.left() + 2, a.top() + 2), QPoint(a.left() + 20, a.top() + 20));
}

QRect TIceTabSet::RightArrowBox() const
{
    const QRect a = ArrowArea();
    return QRect(QPoint(a.left() + 20, a.top() + 2), QPoint(a.left() + 38, a.top() + 20));
}

bool TIceTabSet::HiddenOnRight() const { return m_firstVisible < m_tabs.Count() - m_visibleCount; }

TIceTab *TIceTabSet::TabAt(int x, int y) const
{
    if (y < BandTop() || y >= height())
        return nullptr;
    for (int i = std::max(0, m_firstVisible); i < m_tabs.Count(); ++i) {
        TIceTab *t = m_tabs.GetItem(i);
        if (t->LaidOut() && x >= t->Left() && x <= t->Left() + t->Width())
            return t;
    }
    return nullptr;
}

bool TIceTabSet::InCloseButton(const TIceTab *tab, int x, int y) const
{
    if (!tab || !HasCloseCross(tab) || !tab->LaidOut())
        return false;
    const int right = tab->Left() + tab->Width();
    const int top = BandTop();
    return x >= right - m_edgeWidth - 9 && x <= right - m_edgeWidth + 2
        && y >= top + (m_tabHeight - 10) / 2 && y <= top + (m_tabHeight + 10) / 2;
}

// ---------------------------------------------------------------------------------------------
// Painting

void TIceTabSet::paintEvent(QPaintEvent *)
{
    // One off-screen picture per paint, copied in one piece: the strip never flickers.
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        DrawBackground(p);

        m_visibleCount = LayoutTabs(m_indentLeft, TabsRight());
        const TIceTab *active = GetActiveTab();
        for (int i = m_tabs.Count() - 1; i >= m_firstVisible; --i) {
            const TIceTab *t = m_tabs.GetItem(i);
            if (t->LaidOut() && !t->Selected() && t != active)
                DrawTab(p, QRect(t->Left(), BandTop(), t->Width(), m_tabHeight), t);
        }
        if (active && active->LaidOut())
            DrawTab(p, QRect(active->Left(), BandTop(), active->Width(), m_tabHeight), active);
        if (m_showNewTab)
            DrawNewTabButton(p);
        DrawScrollArrows(p);
        if (m_dropMarkerShown)
            DrawDropMarker(p, m_dropIndex);
    }
    QPainter(this).drawImage(0, 0, image);
}

void TIceTabSet::DrawBackground(QPainter &p) const
{
    if (m_backgroundAlphaByte < 100) {
        // Blend the window colour into the black picture by the alpha byte.
        const QColor c = palette().color(backgroundRole());
        const int k = 100 - m_backgroundAlphaByte;
        p.fillRect(rect(), QColor(k * c.red() / 100, k * c.green() / 100, k * c.blue() / 100));
    }
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, withAlpha(m_backgroundStartColor, m_backgroundStartAlpha));
    g.setColorAt(1, withAlpha(m_backgroundStopColor, m_backgroundStopAlpha));
    p.fillRect(rect(), g);
}

void TIceTabSet::DrawTab(QPainter &p, const QRect &rect, const TIceTab *tab) const
{
    const qreal l = rect.left(), t = rect.top();
    const qreal r = rect.left() + rect.width(), b = rect.top() + rect.height();
    const qreal e = m_edgeWidth;

    QColor start, stop;
    const TIceFont *font = &TabFont(tab);
    if (tab->Selected()) {
        start = m_selectedTabStartColor;
        stop = m_selectedTabStopColor;
    } else if (tab->Modified()) {
        start = m_modifiedTabStartColor;
        stop = m_modifiedTabStopColor;
    } else {
        start = withAlpha(m_tabStartColor, m_tabStartAlpha);
        stop = withAlpha(m_tabStopColor, m_tabStopAlpha);
    }

    QPainterPath outline(QPointF(l, b));
    outline.cubicTo(l + e / 2, b, l + e / 2, t, l + e, t);
    outline.lineTo(r - e, t);
    outline.cubicTo(r - e / 2, t, r - e / 2, b, r, b);
    QPainterPath body = outline;
    body.closeSubpath();
    QLinearGradient g(0, t, 0, b);
    g.setColorAt(0, start);
    g.setColorAt(1, stop);
    p.fillPath(body, g);
    p.strokePath(outline, QPen(m_tabBorderColor, 1));

    const int h = rect.height();
    const int ri = rect.left() + rect.width();
    const int ei = m_edgeWidth;
    const int ti = rect.top();
    if (HasCloseCross(tab)) {
        const QColor colour = tab == m_hotCloseTab ? toQColor(clRed) : m_tabCloseColor;
        p.setPen(QPen(colour, 2));
        p.drawLine(ri - ei - 7, ti + (h + 7) / 2, ri - ei, ti + (h - 7) / 2);
        p.drawLine(ri - ei, ti + (h + 7) / 2, ri - ei - 7, ti + (h - 7) / 2);
    }

    int x = rect.left() + ei;
    if (HasImage(tab)) {
        const QPixmap &pm = m_images.at(tab->ImageIndex());
        p.drawPixmap(x, ti + (h - pm.height()) / 2, pm);
        x += pm.width() + 4;
    }
    // The caption stops short of the cross rather than running under it.
    const int textWidth = ri - x - ei - (HasCloseCross(tab) ? 8 : 0);
    if (textWidth > 10) {
        const QRect textRect(x, ti + 1, textWidth, h);
        p.save();
        p.setClipRect(textRect);
        p.setFont(font->Font);
        p.setPen(font->Color);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tab->Caption());
        p.restore();
    }
}

void TIceTabSet::DrawNewTabButton(QPainter &p)
{
    int x0 = m_indentLeft + 10;
    for (int i = m_tabs.Count() - 1; i >= 0; --i) {
        const TIceTab *t = m_tabs.GetItem(i);
        if (t->LaidOut()) {
            x0 = t->Left() + t->Width();
            break;
        }
    }
    const int y0 = height() - m_tabHeight + (m_tabHeight - 18) / 2;
    m_newTabRect = QRect(x0, y0, 30, 18);

    const QPolygonF shape({QPointF(x0 + 3, y0 + 18), QPointF(x0, y0 + 16), QPointF(x0 - 4, y0 + 2),
                           QPointF(x0 - 3, y0), QPointF(x0 + 23, y0), QPointF(x0 + 26, y0 + 2),
                           QPointF(x0 + 30, y0 + 16), QPointF(x0 + 30, y0 + 18)});
    QLinearGradient g(0, y0, 0, y0 + 18);
    g.setColorAt(0, QColor(255, 255, 255, m_newTabHot ? 160 : 128));
    g.setColorAt(1, QColor(255, 255, 255, m_newTabHot ? 128 : 64));
    p.setPen(QPen(m_tabBorderColor, 1));
    p.setBrush(g);
    p.drawPolygon(shape);

    const qreal bx = x0 + 8.5, by = y0 + 4;
    const QPolygonF plus({QPointF(bx + 3, by), QPointF(bx + 6, by), QPointF(bx + 6, by + 3),
                          QPointF(bx + 9, by + 3), QPointF(bx + 9, by + 6), QPointF(bx + 6, by + 6),
                          QPointF(bx + 6, by + 9), QPointF(bx + 3, by + 9), QPointF(bx + 3, by + 6),
                          QPointF(bx, by + 6), QPointF(bx, by + 3), QPointF(bx + 3, by + 3)});
    p.setBrush(QColor(255, 255, 255, m_newTabHot ? 255 : 200));
    p.drawPolygon(plus);
    p.setBrush(Qt::NoBrush);
}

void TIceTabSet::DrawScrollArrows(QPainter &p) const
{
    const QRect a = ArrowArea();
    p.setPen(Qt::NoPen);
    if (m_firstVisible > 0) {
        const int x = a.left() + 2, y = a.top() + 2;
        if (m_pressedArrow == 1)
            p.fillRect(QRect(QPoint(x, y - 1), QPoint(x + 18, y + 18)), m_arrowHighlightColor);
        p.setBrush(withAlpha(m_arrowColor, 220));
        p.drawPolygon(QPolygon({QPoint(x + 13, y + 3), QPoint(x + 3, y + 7), QPoint(x + 13, y + 13)}));
    }
    if (HiddenOnRight()) {
        const int x = a.left() + 20, y = a.top() + 2;
        if (m_pressedArrow == 2)
            p.fillRect(QRect(QPoint(x - 2, y - 1), QPoint(x + 16, y + 18)), m_arrowHighlightColor);
        p.setBrush(withAlpha(m_arrowColor, 230));
        p.drawPolygon(QPolygon({QPoint(x + 2, y + 3), QPoint(x + 12, y + 7), QPoint(x + 2, y + 13)}));
    }
    p.setBrush(Qt::NoBrush);
}

void TIceTabSet::DrawDropMarker(QPainter &p, int index) const
{
    const TIceTab *t = m_tabs.GetItem(index);
    if (!t || !t->LaidOut())
        return;
    // Inverted pixels, so the marker shows on any background colour.
    const int x = t->Left();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({QPoint(x, 0), QPoint(x + 3, 6), QPoint(x + 6, 0)}));
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TIceTabSet::SetDropIndex(int index)
{
    const bool show = index >= 0 && index != m_dragIndex;
    if (index == m_dropIndex && show == m_dropMarkerShown)
        return;
    m_dropIndex = index;
    m_dropMarkerShown = show;
    update();
}

void TIceTabSet::mousePressEvent(QMouseEvent *event)
{
    m_tabMovedByDrag = false;
    m_formDragStarted = false;
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    m_pressPos = pos;
    if (TIceTab *tab = TabAt(pos.x(), pos.y())) {
        if (InCloseButton(tab, pos.x(), pos.y())) {
            m_closePressedTab = tab;
            return;
        }
        SetActiveTab(tab);
        m_dragIndex = m_tabs.IndexOf(tab);
        return;
    }
    m_dragIndex = -1;
    if (LeftArrowBox().contains(pos) && m_firstVisible > 0)
        m_pressedArrow = 1;
    else if (RightArrowBox().contains(pos) && HiddenOnRight())
        m_pressedArrow = 2;
    update();
}

void TIceTabSet::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    TIceTab *over = TabAt(pos.x(), pos.y());

    if (m_showCloseBtn) {
        const TIceTab *hot = InCloseButton(over, pos.x(), pos.y()) ? over : nullptr;
        if (hot != m_hotCloseTab) {
            m_hotCloseTab = hot;
            update();
        }
    }
    const bool overNewTab = m_showNewTab && m_newTabRect.contains(pos);
    if (m_showNewTab && overNewTab != m_newTabHot) {
        m_newTabHot = overNewTab;
        update();
    }

    const bool leftDown = event->buttons() & Qt::LeftButton;
    if (leftDown && m_canDragTabs && m_dragIndex >= 0) {
        if (!m_dragging
            && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
            m_dragging = true;
        if (m_dragging)
            SetDropIndex(rect().contains(pos) && over ? m_tabs.IndexOf(over) : -1);
        return;
    }

    // An arrow press waits for its release; a form drag would take that release away.
    if (m_dragMovesForm && leftDown && !over && !overNewTab && m_pressedArrow == 0
        && !m_closePressedTab && !m_formDragStarted) {
        m_formDragStarted = true;
        if (QWindow *w = window()->windowHandle())
            w->startSystemMove();
    }
}

void TIceTabSet::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool left = event->button() == Qt::LeftButton;

    if (m_dragging) {
        m_dropMarkerShown = false;
        if (left && m_dragIndex >= 0 && m_dropIndex >= 0 && m_dragIndex != m_dropIndex
            && m_dragIndex < m_tabs.Count() && m_dropIndex < m_tabs.Count()) {
            TIceTab *moved = m_tabs.GetItem(m_dragIndex);
            m_tabs.Move(m_dragIndex, m_dropIndex);
            m_tabMovedByDrag = true;
            TabSelected(moved, true);
        }
        m_dragging = false;
        m_dragIndex = -1;
        m_dropIndex = -1;
        update();
    } else {
        TIceTab *tab = TabAt(pos.x(), pos.y());
        // Only a left press and a left release on one and the same cross close a tab.
        if (left && tab && tab == m_closePressedTab && InCloseButton(tab, pos.x(), pos.y())) {
            emit OnTabClose(this, tab);
            RemoveTab(tab);
        }
        if (left && m_showNewTab && m_newTabRect.contains(pos))
            emit OnNewButtonClick(this);
        if (m_pressedArrow != 0) {
            const int direction = m_pressedArrow;
            m_pressedArrow = 0;
            ScrollTabs(direction);
            update();
        }
    }
    if (left) {
        m_dragIndex = -1;
        // Both flags only guard the selection made by this very click; a later selection in
        // code must fire its events again.
        m_closePressedTab = nullptr;
        m_tabMovedByDrag = false;
        m_formDragStarted = false;
    }
}

void TIceTabSet::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    const QPoint pos = event->position().toPoint();
    if (TIceTab *tab = TabAt(pos.x(), pos.y()))
        emit OnDblClick(this, tab);
}

void TIceTabSet::contextMenuEvent(QContextMenuEvent *event)
{
    TIceTab *tab = TabAt(event->pos().x(), event->pos().y());
    emit OnBeforeShowPopupMenu(this, tab, event->pos());
    if (m_popupMenu) {
        event->accept();
        m_popupMenu->popup(event->globalPos());
    }
}

void TIceTabSet::leaveEvent(QEvent *event)
{
    if (m_hotCloseTab || m_newTabHot) {
        m_hotCloseTab = nullptr;
        m_newTabHot = false;
        update();
    }
    QWidget::leaveEvent(event);
}

bool TIceTabSet::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (const TIceTab *tab = TabAt(help->pos().x(), help->pos().y()))
            QToolTip::showText(help->globalPos(), tab->Caption(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace folioman::kit
