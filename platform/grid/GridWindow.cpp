#include "GridWindow.h"

#include <algorithm>

namespace folioman::grid {

GridWindowModel::GridWindowModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridWindowModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    m_offset = 0;
    if (source) {
        // Rows that came, went or moved: the window's rows follow their records.
        auto follow = [this](const std::function<int(int)> &moved) {
            relocate(m_offset, moved);
            Q_EMIT windowChanged();
        };
        m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                                 [this] { beginResetModel(); })
                      << connect(source, &QAbstractItemModel::modelReset, this,
                                 [this] {
                                     m_offset = std::clamp(m_offset, 0, qMax(0, m_source->rowCount() - 1));
                                     m_count = countFor(m_offset);
                                     m_columns = m_source->columnCount();
                                     endResetModel();
                                     Q_EMIT windowChanged();
                                 })
                      << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                                 [this] {
                                     // Sorted: the records under the window's rows are held
                                     // where the data model will move them.
                                     Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
                                     m_held = persistentIndexList();
                                     m_heldRecords.clear();
                                     for (const QModelIndex &i : std::as_const(m_held))
                                         m_heldRecords.append(QPersistentModelIndex(toSource(i)));
                                 })
                      << connect(source, &QAbstractItemModel::layoutChanged, this,
                                 [this] {
                                     QModelIndexList after;
                                     for (const QPersistentModelIndex &record : std::as_const(m_heldRecords))
                                         after.append(fromSource(record));
                                     changePersistentIndexList(m_held, after);
                                     m_held.clear();
                                     m_heldRecords.clear();
                                     Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
                                     Q_EMIT windowChanged();
                                 })
                      << connect(source, &QAbstractItemModel::rowsInserted, this,
                                 [follow](const QModelIndex &, int first, int last) {
                                     follow([first, n = last - first + 1](int row) { return row >= first ? row + n : row; });
                                 })
                      << connect(source, &QAbstractItemModel::rowsRemoved, this,
                                 [follow](const QModelIndex &, int first, int last) {
                                     follow([first, last](int row) {
                                         return row < first ? row : row > last ? row - (last - first + 1) : -1;
                                     });
                                 })
                      << connect(source, &QAbstractItemModel::rowsMoved, this,
                                 [follow](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                                     // Rows first..last now stand before what was row `to`.
                                     const int n = last - first + 1;
                                     follow([first, last, to, n](int row) {
                                         if (row >= first && row <= last)
                                             return to > last ? row + (to - last - 1) : row - (first - to);
                                         if (to > last && row > last && row < to)
                                             return row - n;
                                         if (to < first && row >= to && row < first)
                                             return row + n;
                                         return row;
                                     });
                                 })
                      << connect(source, &QAbstractItemModel::dataChanged, this,
                                 &GridWindowModel::onSourceDataChanged)
                      << connect(source, &QAbstractItemModel::headerDataChanged, this,
                                 [this](Qt::Orientation o, int first, int last) {
                                     if (o == Qt::Horizontal)
                                         Q_EMIT headerDataChanged(o, first, last);
                                 });
    }
    m_count = countFor(m_offset);
    m_columns = source ? source->columnCount() : 0;
    endResetModel();
}

int GridWindowModel::countFor(int offset) const
{
    if (!m_source)
        return 0;
    return std::clamp(m_source->rowCount() - offset, 0, m_capacity);
}

int GridWindowModel::windowRow(int sourceRow) const
{
    const int r = sourceRow - m_offset;
    return sourceRow >= 0 && r >= 0 && r < m_count ? r : -1;
}

QModelIndex GridWindowModel::fromSource(const QModelIndex &source) const
{
    if (!source.isValid() || source.model() != m_source)
        return {};
    const int r = windowRow(source.row());
    return r < 0 ? QModelIndex() : index(r, source.column());
}

QModelIndex GridWindowModel::toSource(const QModelIndex &window) const
{
    if (!window.isValid() || !m_source || window.model() != this)
        return {};
    return m_source->index(m_offset + window.row(), window.column());
}

void GridWindowModel::setWindow(int offset, int capacity)
{
    offset = qMax(0, offset);
    capacity = qMax(1, capacity);
    if (offset == m_offset && capacity == m_capacity)
        return;
    m_capacity = capacity;
    relocate(offset, [](int row) { return row; });
}

// The window starts at data-set row `offset`; `moved` tells where each record the window showed
// stands now (-1: gone). The views hold indexes of window rows (the current cell, the cell a key
// moved to, an open editor): they follow their records, as over a model whose rows moved, and
// lose those that left the window.
void GridWindowModel::relocate(int offset, const std::function<int(int)> &moved)
{
    const int from = m_offset;
    const int count = countFor(offset);
    if (count > m_count) { // room first, for the records that come in
        beginInsertRows({}, m_count, count - 1);
        m_count = count;
        endInsertRows();
    }
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before) {
        const int record = moved(from + i.row());
        const int row = record < 0 ? -1 : record - offset;
        after.append(row >= 0 && row < count ? createIndex(row, i.column()) : QModelIndex());
    }
    m_offset = offset;
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    if (count < m_count) {
        beginRemoveRows({}, count, m_count - 1);
        m_count = count;
        endRemoveRows();
    }
}

int GridWindowModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_count; }

int GridWindowModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant GridWindowModel::data(const QModelIndex &idx, int role) const
{
    const QModelIndex s = toSource(idx);
    return s.isValid() ? s.data(role) : QVariant();
}

bool GridWindowModel::setData(const QModelIndex &idx, const QVariant &value, int role)
{
    const QModelIndex s = toSource(idx);
    return s.isValid() && m_source->setData(s, value, role);
}

Qt::ItemFlags GridWindowModel::flags(const QModelIndex &idx) const
{
    const QModelIndex s = toSource(idx);
    return s.isValid() ? s.flags() : Qt::NoItemFlags;
}

QVariant GridWindowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_source)
        return {};
    return m_source->headerData(orientation == Qt::Vertical ? m_offset + section : section, orientation, role);
}

bool GridWindowModel::canFetchMore(const QModelIndex &parent) const
{
    // Only a window that reaches the last row may ask for the rows after it.
    return !m_fetchBlocked && !parent.isValid() && m_source && m_offset + m_count >= m_source->rowCount()
           && m_source->canFetchMore({});
}

void GridWindowModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        m_source->fetchMore({});
}

void GridWindowModel::onSourceDataChanged(const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles)
{
    if (m_count == 0 || m_columns == 0)
        return;
    const int top = qMax(tl.row(), m_offset) - m_offset;
    const int bottom = qMin(br.row(), m_offset + m_count - 1) - m_offset;
    if (top > bottom)
        return;
    Q_EMIT dataChanged(index(top, qMax(0, tl.column())), index(bottom, qMin(br.column(), m_columns - 1)), roles);
}

GridWindowSelection::GridWindowSelection(GridWindowModel *window, QItemSelectionModel *target, QObject *parent)
    : QItemSelectionModel(window, parent), m_window(window), m_target(target)
{
}

QItemSelection GridWindowSelection::toTarget(const QItemSelection &selection) const
{
    QItemSelection out;
    for (const QItemSelectionRange &r : selection) {
        const QModelIndex tl = m_window->toSource(r.topLeft());
        const QModelIndex br = m_window->toSource(r.bottomRight());
        if (tl.isValid() && br.isValid())
            out.append(QItemSelectionRange(tl, br));
    }
    return out;
}

void GridWindowSelection::mirror(bool withCurrent)
{
    const bool was = m_mirroring;
    m_mirroring = true;
    QItemSelection shown;
    const int first = m_window->offset();
    const int last = first + m_window->rowCount() - 1;
    const int columns = m_window->columnCount();
    for (const QItemSelectionRange &r : m_target->selection()) {
        const int top = qMax(r.top(), first);
        const int bottom = qMin(r.bottom(), last);
        if (top > bottom || r.left() >= columns)
            continue;
        shown.append(QItemSelectionRange(m_window->index(top - first, r.left()),
                                         m_window->index(bottom - first, qMin(r.right(), columns - 1))));
    }
    if (shown != QItemSelectionModel::selection())
        QItemSelectionModel::select(shown, ClearAndSelect);
    const QModelIndex current = m_window->fromSource(m_target->currentIndex());
    if (withCurrent && current != QItemSelectionModel::currentIndex())
        QItemSelectionModel::setCurrentIndex(current, NoUpdate);
    m_mirroring = was;
}

void GridWindowSelection::setCurrentIndex(const QModelIndex &index, SelectionFlags command)
{
    if (m_mirroring) {
        QItemSelectionModel::setCurrentIndex(index, command);
        return;
    }
    const QModelIndex target = index.model() == m_window ? m_window->toSource(index) : index;
    if (m_onAnchor && target.isValid() && command != NoUpdate && !(command & Current))
        m_onAnchor(target);
    m_target->setCurrentIndex(target, command);
    mirror();
}

void GridWindowSelection::select(const QModelIndex &index, SelectionFlags command)
{
    if (m_mirroring) {
        QItemSelectionModel::select(index, command);
        return;
    }
    if (!index.isValid()) {
        m_target->select(QModelIndex(), command); // the views use this to close a selection
        mirror();
        return;
    }
    select(QItemSelection(index, index), command);
}

void GridWindowSelection::select(const QItemSelection &selection, SelectionFlags command)
{
    if (m_mirroring) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    m_target->select(toTarget(selection), command);
    mirror();
}

void GridWindowSelection::clear()
{
    if (!m_mirroring)
        m_target->clear();
    QItemSelectionModel::clear();
}

void GridWindowSelection::clearCurrentIndex()
{
    if (!m_mirroring)
        m_target->clearCurrentIndex();
    QItemSelectionModel::clearCurrentIndex();
}

} // namespace folioman::grid
