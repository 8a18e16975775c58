#include "GridDataSource.h"

#include "ClientDataSet.h"
#include "DataSetModel.h"

#include <QAbstractItemModel>

#include <algorithm>

using folioman::data::TClientDataSet;
using folioman::data::TField;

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

bool ClientDataSetSource::isActive() const { return m_ds && m_ds->active(); }

bool ClientDataSetSource::canModify() const { return isActive(); }

int ClientDataSetSource::recordCount() const { return isActive() ? m_ds->recordCount() : 0; }

void ClientDataSetSource::deleteRecords(const QList<int> &rows)
{
    // Rows move as records go, so the records are first named by bookmark.
    m_ds->checkBrowseMode();
    QList<TClientDataSet::Bookmark> marks;
    for (int r : rows) {
        if (r < 0 || r >= m_ds->recordCount())
            continue;
        m_ds->setRecNo(r + 1);
        marks.append(m_ds->bookmark());
    }
    m_ds->disableControls();
    try {
        for (TClientDataSet::Bookmark b : std::as_const(marks)) {
            if (!m_ds->bookmarkValid(b))
                continue;
            m_ds->gotoBookmark(b);
            m_ds->deleteRecord();
        }
    } catch (...) {
        m_ds->enableControls();
        throw;
    }
    m_ds->enableControls();
}

bool ClientDataSetSource::sortBy(int modelColumn, bool descending)
{
    const TField *f = m_model->fieldOfColumn(modelColumn);
    if (!f || !isActive() || isLongField(modelColumn))
        return false;
    m_ds->checkBrowseMode();
    if (!m_ds->indexName().isEmpty()) {
        const QString old = m_ds->indexName();
        m_ds->setIndexName(QString());
        m_ds->deleteIndex(old);
    }
    m_ds->addIndex(QStringLiteral("px"), f->fieldName(), descending ? f->fieldName() : QString());
    m_ds->setIndexName(QStringLiteral("px"));
    return true;
}

bool ClientDataSetSource::isLongField(int modelColumn) const
{
    const TField *f = m_model->fieldOfColumn(modelColumn);
    return f && (f->dataType() == data::FieldType::Memo || f->dataType() == data::FieldType::Blob);
}

int ClientDataSetSource::modelColumnOfField(const QString &name) const
{
    return m_model->columnOfField(name);
}

int ClientDataSetSource::currentRow() const { return isActive() ? m_ds->currentRow() : -1; }

void ClientDataSetSource::setCurrentRow(int row)
{
    if (isActive() && row != m_ds->currentRow() && row >= 0 && row < m_ds->recordCount())
        m_ds->setRecNo(row + 1);
}

} // namespace folioman::grid
