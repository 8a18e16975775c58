#include "GridDataSource.h"

#include <QAbstractItemModel>

#include <algorithm>

namespace folioman::grid {

bool ModelDataSource::isActive() const { return m_model != nullptr; }

bool ModelDataSource::canModify() const
{
    return m_model && m_model->rowCount() > 0
           && (m_model->flags(m_model->index(0, 0)) & Qt::ItemIsEditable);
}

int ModelDataSource::recordCount() const { return m_model ? m_model->rowCount() : 0; }

void ModelDataSource::deleteRecords(const QList<int> &rows)
{
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    for (int r : sorted)
        m_model->removeRows(r, 1);
}

bool ModelDataSource::sortBy(int modelColumn, bool descending)
{
    if (!m_model || isLongField(modelColumn))
        return false;
    m_model->sort(modelColumn, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    return true;
}

bool ModelDataSource::isLongField(int modelColumn) const
{
    if (!m_model || m_model->rowCount() == 0)
        return false;
    return m_model->index(0, modelColumn).data(Qt::EditRole).typeId() == QMetaType::QByteArray;
}

} // namespace folioman::grid
