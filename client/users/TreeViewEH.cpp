#include "TreeViewEH.h"

#include <QHeaderView>

namespace folioman::client {

TTreeViewEH::TTreeViewEH(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (!m_updating && column == 0)
            userChecked(item);
    });
}

QTreeWidgetItem *TTreeViewEH::addNode(const QString &text, QTreeWidgetItem *parent)
{
    const bool was = m_updating;
    m_updating = true;
    auto *item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(this, {text});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    m_updating = was;
    return item;
}

void TTreeViewEH::clearNodes()
{
    m_updating = true;
    clear();
    m_updating = false;
    Modified = false;
}

void TTreeViewEH::setChecked(QTreeWidgetItem *item, bool on)
{
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

bool TTreeViewEH::hasCheckedChild(const QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i)
        if (isChecked(item->child(i)))
            return true;
    return false;
}

void TTreeViewEH::userChecked(QTreeWidgetItem *item)
{
    m_updating = true;
    setCurrentItem(item);
    Modified = true;
    if (isChecked(item)) {
        for (auto *p = item->parent(); p && !isChecked(p); p = p->parent())
            setChecked(p, true);
        if (item->childCount() > 0 && !hasCheckedChild(item))
            for (int i = 0; i < item->childCount(); ++i)
                setChecked(item->child(i), true);
    } else {
        if (item->childCount() > 0 && hasCheckedChild(item)) {
            if (canClear) {
                for (int i = 0; i < item->childCount(); ++i)
                    setChecked(item->child(i), false);
            } else {
                setChecked(item, true);
                m_updating = false;
                emit checkChanged(item);
                return;
            }
        }
        for (auto *p = item->parent(); p && isChecked(p) && !hasCheckedChild(p); p = p->parent())
            setChecked(p, false);
    }
    m_updating = false;
    emit checkChanged(item);
}

void TTreeViewEH::setItemCheck()
{
    m_updating = true;
    for (int n = 0; n < topLevelItemCount() && n < itembit.size(); ++n) {
        bool ok = false;
        const qint64 mask = itembit.at(n).trimmed().toLongLong(&ok);
        const qint64 bits = ok ? mask : 0;
        QTreeWidgetItem *node = topLevelItem(n);
        for (int i = 0; i < node->childCount() && i < 63; ++i)
            setChecked(node->child(i), (bits & (qint64(1) << i)) != 0);
        setChecked(node, (bits & 0xFFFF) != 0);
    }
    m_updating = false;
    Modified = false;
}

void TTreeViewEH::GetItemCheck()
{
    itembit.clear();
    for (int n = 0; n < topLevelItemCount(); ++n) {
        const QTreeWidgetItem *node = topLevelItem(n);
        qint64 mask = 0;
        for (int i = 0; i < node->childCount() && i < 63; ++i)
            if (isChecked(node->child(i)))
                mask |= qint64(1) << i;
        itembit << QString::number(mask);
    }
}

QList<QTreeWidgetItem *> TTreeViewEH::nodes() const
{
    QList<QTreeWidgetItem *> all;
    for (QTreeWidgetItemIterator it(const_cast<TTreeViewEH *>(this)); *it; ++it)
        all << *it;
    return all;
}

static int bitOf(const QTreeWidgetItem *item, int position)
{
    const QVariant bit = item->data(0, TTreeViewEH::BitRole);
    return bit.isValid() ? bit.toInt() : position;
}

void TTreeViewEH::setCheckedMask(int mask)
{
    m_updating = true;
    const auto all = nodes();
    for (int i = 0; i < all.size(); ++i) {
        const int bit = bitOf(all.at(i), i);
        setChecked(all.at(i), bit >= 0 && bit < 32 && (quint32(mask) & (quint32(1) << bit)) != 0);
    }
    m_updating = false;
    Modified = false;
}

int TTreeViewEH::checkedMask() const
{
    quint32 mask = 0;
    const auto all = nodes();
    for (int i = 0; i < all.size(); ++i) {
        const int bit = bitOf(all.at(i), i);
        if (bit >= 0 && bit < 32 && isChecked(all.at(i)))
            mask |= quint32(1) << bit;
    }
    return int(mask);
}

} // namespace folioman::client
