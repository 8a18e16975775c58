#include "DataSource.h"

#include "FieldDataLink.h"

namespace folioman::kit {

TDataSource::TDataSource(QObject *parent) : QObject(parent) {}

TDataSource::~TDataSource()
{
    const QList<TFieldDataLink *> links = m_links;
    for (TFieldDataLink *link : links)
        link->setDataSource(nullptr);
}

void TDataSource::setDataSet(TClientDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &TClientDataSet::dataSetReset, this, &TDataSource::dataChanged);
        connect(dataSet, &TClientDataSet::currentRowChanged, this, &TDataSource::dataChanged);
        // An added, removed or moved row may be the current record, or move it.
        connect(dataSet, &TClientDataSet::rowsInserted, this, &TDataSource::dataChanged);
        connect(dataSet, &TClientDataSet::rowsRemoved, this, &TDataSource::dataChanged);
        connect(dataSet, &TClientDataSet::rowMoved, this, &TDataSource::dataChanged);
        connect(dataSet, &TClientDataSet::rowChanged, this, [this](int row) {
            if (m_dataSet && row == m_dataSet->currentRow())
                Q_EMIT recordChanged();
        });
        connect(dataSet, &TClientDataSet::stateChanged, this, &TDataSource::stateChanged);
        connect(dataSet, &QObject::destroyed, this, [this] {
            m_dataSet = nullptr;
            Q_EMIT dataSetChanged();
        });
        connect(dataSet, &TClientDataSet::updateRecord, this, &TDataSource::UpdateRecord,
                Qt::DirectConnection);
    }
    Q_EMIT dataSetChanged();
}

DataSetState TDataSource::State() const
{
    return m_dataSet ? m_dataSet->state() : DataSetState::Inactive;
}

void TDataSource::UpdateRecord()
{
    const QList<TFieldDataLink *> links = m_links;
    for (TFieldDataLink *link : links)
        link->UpdateRecord();
}

void TDataSource::attachLink(TFieldDataLink *link)
{
    if (!m_links.contains(link))
        m_links.append(link);
}

void TDataSource::detachLink(TFieldDataLink *link) { m_links.removeAll(link); }

} // namespace folioman::kit
