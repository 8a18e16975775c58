#include "LiBox.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace folioman::kit {

using folioman::kit::toQColor;

class LiBoxDelegate : public QStyledItemDelegate
{
public:
    explicit LiBoxDelegate(TLiBox *box) : QStyledItemDelegate(box), m_box(box) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter->save();
        painter->fillRect(option.rect, toQColor(m_box->Color));
        QRect r = option.rect;
        if (!m_box->wholeItem())
            r.setRight(r.left() + m_box->textWidth(index.row()) + 4 - 1);
        m_box->AdjustItemRect(r);
        m_box->DrawItem(*painter, index.row(), r, option.state & QStyle::State_Selected);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), m_box->ItemHeight);
    }

private:
    TLiBox *m_box;
};

TLiBox::TLiBox(QWidget *parent) : QListWidget(parent), HotFont(font()), SelFont(font())
{
    setItemDelegate(new LiBoxDelegate(this));
    setUniformItemSizes(true);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, toQColor(Color));
    setPalette(pal);
}

void TLiBox::setItemStyle(TItemStyle value)
{
    if (value == m_itemStyle)
        return;
    m_itemStyle = value;
    viewport()->update();
}

void TLiBox::setAlignText(Qt::Alignment value)
{
    if (value == AlignText)
        return;
    AlignText = value;
    viewport()->update();
}

void TLiBox::AdjustItemRect(QRect &r) const
{
    if (m_itemStyle == isButton)
        r.adjust(PaddingX, PaddingY, -PaddingX, -PaddingY);
    if (onAdjustItemRect)
        onAdjustItemRect(r);
}

int TLiBox::textWidth(int index) const
{
    // Only existing lines have a text; the slot after the last one has none.
    if (index < 0 || index >= count())
        return 0;
    const int icon = item(index)->icon().isNull() ? 0 : iconSide() + 4;
    return icon + QFontMetrics(font()).horizontalAdvance(item(index)->text());
}

int TLiBox::iconSide() const
{
    return std::max(0, ItemHeight - 6);
}

int TLiBox::topIndex() const
{
    return qMax(0, indexAt(QPoint(1, 1)).row());
}

QRect TLiBox::ItemRect(int index, bool wholeItem) const
{
    QRect r;
    const int w = viewport()->width();
    if (index == 0 || (index >= 0 && index < count())) {
        if (index < count())
            r = visualItemRect(item(index));
        else
            r = QRect(0, (index - topIndex()) * ItemHeight, w, ItemHeight);
    } else if (index == count() && count() > 0) {
        r = visualItemRect(item(count() - 1)).translated(0, ItemHeight);
    } else {
        return QRect();
    }
    if (!wholeItem)
        r.setRight(r.left() + textWidth(index) + 4 - 1);
    AdjustItemRect(r);
    return r;
}

int TLiBox::ItemAtPos(const QPoint &pos, bool wholeItem) const
{
    if (!viewport()->rect().contains(pos))
        return -1;
    for (int i = topIndex(); i < count(); ++i) {
        QRect r = visualItemRect(item(i));
        if (r.top() > viewport()->height())
            break;
        if (!r.contains(pos))
            continue;
        if (!wholeItem) {
            r.setRight(r.left() + textWidth(i) - 1);
            AdjustItemRect(r);
            if (!r.contains(pos))
                continue;
        }
        return i;
    }
    return -1;
}

int TLiBox::itemUnder(const QPoint &pos) const
{
    const int i = ItemAtPos(pos, wholeItem());
    if (i < 0 || !ItemRect(i, wholeItem()).contains(pos))
        return -1;
    return i;
}

void TLiBox::DrawItem(QPainter &p, int index, QRect r, bool selected) const
{
    if (index < 0 || index >= count()) {
        p.fillRect(r, toQColor(Color));
        return;
    }
    QFont font = this->font();
    TColor fill = clNone, frame = clNone, textColor = FontColor;
    if (index == m_hotItem) {
        font = HotFont, fill = HotColor, frame = HotBorderColor, textColor = HotFontColor;
    } else if (selected || index == currentRow()) {
        font = SelFont, fill = SelColor, frame = SelBorderColor, textColor = SelFontColor;
    } else {
        fill = ItemColor == clNone ? Color : ItemColor;
        frame = ItemBorderColor;
    }
    if (fill != clNone)
        p.fillRect(r, toQColor(fill));
    if (frame != clNone) {
        p.setPen(toQColor(frame));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const int inset = m_itemStyle == isButton ? 5 : 2;
    r.adjust(inset, 0, -inset, 0);
    // An entry with an icon (the file kinds of the attachment lists) shows it before its text.
    const QIcon icon = item(index)->icon();
    if (!icon.isNull()) {
        const int side = std::min(iconSide(), r.height());
        icon.paint(&p, QRect(r.left(), r.top() + (r.height() - side) / 2, side, side));
        r.setLeft(r.left() + side + 4);
    }
    p.setFont(font);
    p.setPen(toQColor(textColor));
    p.drawText(r, int(AlignText | Qt::AlignVCenter) | Qt::TextSingleLine, item(index)->text());
}

void TLiBox::redrawItem(int index)
{
    if (index >= 0 && index < count())
        viewport()->update(visualItemRect(item(index)));
}

void TLiBox::mouseMoveEvent(QMouseEvent *event)
{
    QListWidget::mouseMoveEvent(event);
    if (m_hotItem >= count())
        m_hotItem = -1;
    const int i = itemUnder(event->position().toPoint());
    if (i == m_hotItem)
        return;
    const int old = m_hotItem;
    m_hotItem = i;
    redrawItem(old);
    redrawItem(i);
}

void TLiBox::mousePressEvent(QMouseEvent *event)
{
    // A press neither selects nor takes the focus; the choice is made on release.
    if (event->button() != Qt::LeftButton)
        QListWidget::mousePressEvent(event);
}

void TLiBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (QListWidgetItem *hit = itemAt(event->position().toPoint()))
        emit itemDoubleClicked(hit);
}

void TLiBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListWidget::mouseReleaseEvent(event);
        return;
    }
    const int i = itemUnder(event->position().toPoint());
    if (i < 0)
        return;
    setCurrentRow(i);
    emit changed(i);
    viewport()->update();
}

void TLiBox::keyReleaseEvent(QKeyEvent *event)
{
    QListWidget::keyReleaseEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        emit changed(currentRow());
        break;
    default:
        break;
    }
}

void TLiBox::leaveEvent(QEvent *event)
{
    QListWidget::leaveEvent(event);
    const int old = m_hotItem;
    m_hotItem = -1;
    redrawItem(old);
}

void TLiBox::focusInEvent(QFocusEvent *event)
{
    // Taking the focus chooses nothing; the list starts without a chosen item.
    const bool none = currentRow() < 0;
    QListWidget::focusInEvent(event);
    if (none && currentRow() >= 0) {
        const QSignalBlocker blocker(this);
        setCurrentRow(-1);
    }
}

} // namespace folioman::kit
