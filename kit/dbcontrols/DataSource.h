#pragma once
// The link between a client dataset and the data-aware controls that show its current record.
// Controls reach the dataset through a data source and a field data link; the data source
// tells its links when the record moves or changes and lets them write their pending edits
// into the record before it is posted.
#include "ClientDataSet.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace folioman::kit {

// The kit's data-aware controls speak of the dataset stand-ins by their framework names.
using folioman::data::DataSetState;
using folioman::data::TClientDataSet;
using folioman::data::TField;

class TFieldDataLink;

class TDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr);
    ~TDataSource() override;

    TClientDataSet *DataSet() const { return m_dataSet; }
    // The dataset's BeforePost is chained: links write their edits first, then the handler
    // the dataset had runs. Set a dataset's own BeforePost before binding it.
    void setDataSet(TClientDataSet *dataSet);
    DataSetState State() const;

    // Writes every modified link's value into the current record.
    void UpdateRecord();

Q_SIGNALS:
    void dataChanged();   // the current record moved or the data were reloaded
    void recordChanged(); // values of the current record changed
    void stateChanged();  // browse, edit, insert, inactive
    void dataSetChanged();

private:
    friend class TFieldDataLink;
    void attachLink(TFieldDataLink *link);
    void detachLink(TFieldDataLink *link);

    QPointer<TClientDataSet> m_dataSet;
    QList<TFieldDataLink *> m_links;
};

} // namespace folioman::kit
