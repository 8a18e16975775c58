#include "DataSetModel.h"

#include "Error.h"

#include <utility>

namespace folioman::data {


TDataSetModel::TDataSetModel(TClientDataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), m_ds(dataSet)
{
    connect(m_ds, &TClientDataSet::dataSetReset, this, &TDataSetModel::reset);
    connect(m_ds, &TClientDataSet::rowsAboutToBeInserted, this,
            [this](int first, int count) { beginInsertRows({}, first, first + count - 1); });
    connect(m_ds, &TClientDataSet::rowsInserted, this, [this](int, int count) { rowsInserted(count); });
    connect(m_ds, &TClientDataSet::rowsAboutToBeRemoved, this,
            [this](int first, int count) { beginRemoveRows({}, first, first + count - 1); });
    connect(m_ds, &TClientDataSet::rowsRemoved, this, [this](int, int count) { rowsRemoved(count); });
    // Qt names the row the moved one goes before: moving down, that is one further.
    connect(m_ds, &TClientDataSet::rowAboutToBeMoved, this, [this](int from, int to) {
        m_moving = beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    });
    connect(m_ds, &TClientDataSet::rowMoved, this, [this] {
        if (std::exchange(m_moving, false))
            endMoveRows();
    });
    connect(m_ds, &TClientDataSet::rowChanged, this, [this](int row) {
        if (!m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    reset();
}

void TDataSetModel::reset()
{
    beginResetModel();
    m_columns.clear();
    if (m_ds)
        for (int i = 0; i < m_ds->fieldCount(); ++i)
            if (m_ds->field(i)->visible())
                m_columns.append(i);
    m_rows = m_ds ? m_ds->recordCount() : 0;
    endResetModel();
}

void TDataSetModel::rowsInserted(int count)
{
    m_rows += count;
    endInsertRows();
}

void TDataSetModel::rowsRemoved(int count)
{
    m_rows -= count;
    endRemoveRows();
}

void TDataSetModel::refreshColumns()
{
    reset();
}

TField *TDataSetModel::fieldOfColumn(int column) const
{
    if (!m_ds || column < 0 || column >= m_columns.size() || m_columns.at(column) >= m_ds->fieldCount())
        return nullptr;
    return m_ds->field(m_columns.at(column));
}

int TDataSetModel::columnOfField(const QString &name) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (TField *f = fieldOfColumn(c); f && f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int TDataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_ds ? 0 : m_rows;
}

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    const TField *f = fieldOfColumn(index.column());
    if (!f || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: return m_ds->displayTextAt(index.row(), f->index());
    case Qt::EditRole: return m_ds->valueAt(index.row(), f->index());
    case Qt::TextAlignmentRole:
        switch (f->dataType()) {
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::Bcd: return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default: return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default: return QVariant();
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (const TField *f = fieldOfColumn(section))
            return f->displayLabel();
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    const TField *f = fieldOfColumn(index.column());
    if (!f)
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!f->readOnly() && f->dataType() != FieldType::Blob)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TField *f = fieldOfColumn(index.column());
    if (role != Qt::EditRole || !f || f->readOnly() || index.row() >= rowCount())
        return false;
    try {
        if (m_ds->currentRow() != index.row())
            m_ds->setRecNo(index.row() + 1);
        m_ds->edit();
        f->setValue(value);
    } catch (const folioman::Error &e) {
        // A model call runs inside the view's event handling: report, do not throw through Qt.
        emit editFailed(e.text());
        return false;
    }
    return true;
}

bool TDataSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_ds && m_ds->hasMoreRecords();
}

void TDataSetModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_ds)
        return;
    try {
        m_ds->getNextPacket();
    } catch (const folioman::Error &e) {
        emit editFailed(e.text());
    }
}

} // namespace folioman::data
