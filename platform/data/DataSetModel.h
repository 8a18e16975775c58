#pragma once
// The item model over a TClientDataSet for the grid and the data-aware controls. It is a view
// on the dataset's rows: nothing is created per row, data() reads the row's values when asked.
// Columns are the dataset's visible fields. Rows added, removed or moved by the dataset are
// reported as such (not as a reset), so that a view keeps its current row, selection and
// scroll position while records are entered.
#include <QAbstractTableModel>
#include <QPointer>

#include "ClientDataSet.h"

namespace folioman::data {

class TDataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDataSetModel(TClientDataSet *dataSet, QObject *parent = nullptr);

    TClientDataSet *dataSet() const { return m_ds; }
    TField *fieldOfColumn(int column) const;
    int columnOfField(const QString &name) const; // -1 when not shown

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Moves to the row, puts it in edit and sets the field; the record stays in edit until
    // it is posted or the dataset moves. A refused value is reported through editFailed.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Call after changing which fields are visible or their labels.
    void refreshColumns();

signals:
    void editFailed(const QString &text);

private:
    void reset();
    void rowsInserted(int count);
    void rowsRemoved(int count);

    QPointer<TClientDataSet> m_ds;
    QList<int> m_columns; // field index of each column
    // The row count the views were last told of: between a change in the dataset and its
    // signal the two differ, and a view must see the count it was told.
    int m_rows = 0;
    bool m_moving = false;
};

} // namespace folioman::data
