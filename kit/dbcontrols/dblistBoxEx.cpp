#include "dblistBoxEx.h"

#include "Error.h"

#include <QMouseEvent>

namespace folioman::kit {

namespace {
constexpr int kItemHeight = 25;
}

TdblistBoxEx::TdblistBoxEx(QWidget *parent) : QListWidget(parent), m_link(this)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setUniformItemSizes(true);
    m_link.onDataChange = [this] { dataChange(); };
}

void TdblistBoxEx::setItems(const QStringList &texts)
{
    clear();
    for (const QString &t : texts) {
        auto *item = new QListWidgetItem(t, this);
        // Not user-checkable: the list itself decides which single item is checked.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(0, kItemHeight));
    }
    dataChange();
}

bool TdblistBoxEx::Checked(int index) const
{
    const QListWidgetItem *it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void TdblistBoxEx::setChecked(int index, bool on)
{
    if (QListWidgetItem *it = item(index))
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QRect TdblistBoxEx::ItemRect(int index, bool wholeItem) const
{
    QRect r;
    if (index >= 0 && index < count()) {
        r = visualItemRect(item(index));
    } else if (index == count() && count() > 0) {
        r = visualItemRect(item(count() - 1));
        r.translate(0, r.height());
    } else {
        return {};
    }
    if (!wholeItem)
        r.setRight(r.left() + fontMetrics().horizontalAdvance(item(qMin(index, count() - 1))->text()) + 4);
    return r;
}

int TdblistBoxEx::ItemAtPos(const QPoint &pos, bool existing) const
{
    if (!viewport()->rect().contains(pos))
        return -1;
    const QModelIndex top = indexAt(QPoint(1, 1));
    for (int i = top.isValid() ? top.row() : 0; i < count(); ++i) {
        QRect r = ItemRect(i, true);
        if (!existing)
            r = ItemRect(i, false);
        if (r.contains(pos))
            return i;
    }
    return -1;
}

void TdblistBoxEx::dataChange()
{
    const TField *f = m_link.Field();
    if (!f || m_link.DataSource()->State() != DataSetState::Browse || count() == 0)
        return;
    if (f->isNull()) {
        setCurrentRow(-1);
        return;
    }
    const int v = qBound(0, f->asInteger(), count() - 1);
    for (int i = 0; i < count(); ++i)
        setChecked(i, i == v);
}

void TdblistBoxEx::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Bound to a field the list follows that field's rights; unbound it is a plain choice.
    const bool bound = m_link.DataSource() && !m_link.FieldName().isEmpty();
    if (bound && !m_link.CanModify())
        return;
    const QPoint pos = event->position().toPoint();
    const int i = ItemAtPos(pos, true);
    if (i < 0 || !ItemRect(i, true).contains(pos))
        return;
    for (int k = 0; k < count(); ++k)
        setChecked(k, k == i);
    try {
        clickCheckHandling();
    } catch (const folioman::Error &e) {
        TFieldDataLink::ShowError(this, e.text());
    }
    setCurrentRow(i);
}

void TdblistBoxEx::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        QListWidget::mouseReleaseEvent(event);
}

void TdblistBoxEx::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second press of a double click checks like the first one.
    mousePressEvent(event);
}

void TdblistBoxEx::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select)
        return; // checking is by mouse only
    QListWidget::keyPressEvent(event);
}

void TdblistBoxEx::clickCheckHandling()
{
    Q_EMIT clickCheck();
    TField *f = m_link.Field();
    if (!f)
        return;
    for (int i = 0; i < count(); ++i) {
        if (!Checked(i))
            continue;
        // Only a real change puts the record in edit.
        if (!f->isNull() && f->asInteger() == i)
            continue;
        m_link.Edit();
        f->setAsInteger(i);
    }
}

} // namespace folioman::kit
