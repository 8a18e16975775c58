#include "GridModel.h"

#include "DBGridEh.h"
#include "GridColumn.h"
#include "GridDataSource.h"

#include <QBrush>
#include <QStyle>

namespace folioman::grid {

GridColumnModel::GridColumnModel(TDBGridEh *grid) : QAbstractProxyModel(grid), m_grid(grid) {}

int GridColumnModel::findField(const QAbstractItemModel *model, const QString &fieldName)
{
    if (!model || fieldName.isEmpty())
        return -1;
    const int n = model->columnCount();
    for (int role : {FieldNameRole, int(Qt::EditRole), int(Qt::DisplayRole)}) {
        for (int c = 0; c < n; ++c) {
            const QVariant v = model->headerData(c, Qt::Horizontal, role);
            if (v.isValid() && v.toString().compare(fieldName, Qt::CaseInsensitive) == 0)
                return c;
        }
    }
    return -1;
}

void GridColumnModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        auto reset = [this] { beginResetModel(); };
        auto endReset = [this] {
            rebuildMap();
            endResetModel();
        };
        m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, reset)
                      << connect(source, &QAbstractItemModel::modelReset, this, endReset)
                      << connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, reset)
                      << connect(source, &QAbstractItemModel::columnsInserted, this, endReset)
                      << connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, reset)
                      << connect(source, &QAbstractItemModel::columnsRemoved, this, endReset)
                      << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                                 [this] { Q_EMIT layoutAboutToBeChanged(); })
                      << connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
                             // Rows map one to one, so persistent indexes move with the rows.
                             const QModelIndexList list = persistentIndexList();
                             QModelIndexList moved;
                             for (const QModelIndex &i : list)
                                 moved.append(i);
                             changePersistentIndexList(list, moved);
                             Q_EMIT layoutChanged();
                         })
                      << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                 [this](const QModelIndex &, int f, int l) { beginInsertRows({}, f, l); })
                      << connect(source, &QAbstractItemModel::rowsInserted, this,
                                 [this] { endInsertRows(); })
                      << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                 [this](const QModelIndex &, int f, int l) { beginRemoveRows({}, f, l); })
                      << connect(source, &QAbstractItemModel::rowsRemoved, this,
                                 [this] { endRemoveRows(); })
                      << connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
                                 [this](const QModelIndex &, int f, int l, const QModelIndex &, int to) {
                                     beginMoveRows({}, f, l, {}, to);
                                 })
                      << connect(source, &QAbstractItemModel::rowsMoved, this,
                                 [this] { endMoveRows(); })
                      << connect(source, &QAbstractItemModel::dataChanged, this,
                                 &GridColumnModel::onSourceDataChanged);
    }
    rebuildMap();
    endResetModel();
}

void GridColumnModel::remapColumns()
{
    beginResetModel();
    rebuildMap();
    endResetModel();
}

void GridColumnModel::rebuildMap()
{
    m_map.clear();
    for (const TColumnEh *col : m_grid->Columns())
    {
        const GridDataSource *ds = m_grid->dataSource();
        int c = ds ? ds->modelColumnOfField(col->FieldName()) : -1;
        m_map.append(c >= 0 ? c : findField(sourceModel(), col->FieldName()));
    }
}

void GridColumnModel::columnLooksChanged(int column)
{
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

int GridColumnModel::sourceColumn(int gridColumn) const
{
    return gridColumn >= 0 && gridColumn < m_map.size() ? m_map.at(gridColumn) : -1;
}

void GridColumnModel::onSourceDataChanged(const QModelIndex &tl, const QModelIndex &br,
                                          const QList<int> &roles)
{
    if (m_map.isEmpty())
        return;
    Q_EMIT dataChanged(index(tl.row(), 0), index(br.row(), int(m_map.size()) - 1), roles);
}

QModelIndex GridColumnModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GridColumnModel::parent(const QModelIndex &) const { return {}; }

int GridColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->rowCount();
}

int GridColumnModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_map.size());
}

QModelIndex GridColumnModel::mapToSource(const QModelIndex &proxy) const
{
    if (!proxy.isValid() || !sourceModel())
        return {};
    const int sc = sourceColumn(proxy.column());
    return sc < 0 ? QModelIndex() : sourceModel()->index(proxy.row(), sc);
}

QModelIndex GridColumnModel::mapFromSource(const QModelIndex &source) const
{
    if (!source.isValid())
        return {};
    const int c = int(m_map.indexOf(source.column()));
    return c < 0 ? QModelIndex() : index(source.row(), c);
}

QVariant GridColumnModel::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid())
        return {};
    const TColumnEh *col = m_grid->Columns().at(idx.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole: {
        if (role == Qt::ToolTipRole && !col->ToolTips())
            return {};
        const QModelIndex s = mapToSource(idx);
        if (!s.isValid())
            return {};
        const QVariant v = s.data(role == Qt::EditRole ? Qt::EditRole : Qt::DisplayRole);
        if (!col->KeyList().isEmpty())
            return col->displayText(v.toString());
        return v;
    }
    case Qt::TextAlignmentRole:
        if (!col->Alignment())
            return mapToSource(idx).data(role);
        return QVariant::fromValue(col->Alignment() | Qt::AlignVCenter);
    case Qt::FontRole:
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        TCellParams p = m_grid->cellParams(idx.row(), idx.column());
        if (role == Qt::FontRole)
            return p.hasFont ? QVariant(p.font) : QVariant();
        const QColor c = role == Qt::BackgroundRole ? p.background : p.text;
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    default:
        return mapToSource(idx).data(role);
    }
}

bool GridColumnModel::setData(const QModelIndex &idx, const QVariant &value, int role)
{
    const QModelIndex s = mapToSource(idx);
    if (!s.isValid() || role != Qt::EditRole)
        return false;
    const TColumnEh *col = m_grid->Columns().at(idx.column());
    QVariant stored = value;
    if (!col->KeyList().isEmpty())
        stored = col->storedValue(value.toString());
    return sourceModel()->setData(s, stored, Qt::EditRole);
}

Qt::ItemFlags GridColumnModel::flags(const QModelIndex &idx) const
{
    if (!idx.isValid())
        return Qt::NoItemFlags;
    const QModelIndex s = mapToSource(idx);
    Qt::ItemFlags f = s.isValid() ? s.flags() : (Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (!m_grid->cellEditable(idx.column()))
        f &= ~Qt::ItemIsEditable;
    return f;
}

QVariant GridColumnModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant() : QAbstractProxyModel::headerData(section, orientation, role);
    if (section < 0 || section >= int(m_grid->Columns().size()))
        return {};
    const TColumnEh *col = m_grid->Columns().at(section);
    switch (role) {
    case Qt::DisplayRole:
        return col->Title().isEmpty() ? col->FieldName() : col->Title();
    case FieldNameRole:
        return col->FieldName();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(col->TitleAlignment() | Qt::AlignVCenter);
    case Qt::FontRole:
        return col->HasFont() ? QVariant(col->Font()) : QVariant();
    case Qt::DecorationRole:
        if (col->SortMarker() == TSortMarker::None)
            return {};
        return m_grid->style()->standardIcon(col->SortMarker() == TSortMarker::Up ? QStyle::SP_ArrowUp
                                                                                 : QStyle::SP_ArrowDown);
    default:
        return {};
    }
}

} // namespace folioman::grid
