#pragma once
// What the grid needs of the data set behind its item model. The model alone can show and edit
// cells; opening state, deleting records and sorting belong to the data set, so a data set
// binds itself to the grid through this interface. ModelDataSource serves a bare item model.
#include <QList>
#include <QString>

class QAbstractItemModel;

namespace folioman::grid {

class GridDataSource
{
public:
    virtual ~GridDataSource() = default;
    virtual bool isActive() const = 0;
    virtual bool canModify() const = 0;
    virtual int recordCount() const = 0;
    // Deletes the records at the given model rows (any order, no repeats).
    virtual void deleteRecords(const QList<int> &rows) = 0;
    // Orders the records by the model column; false when that column cannot be sorted.
    virtual bool sortBy(int modelColumn, bool descending) = 0;
    // Memo and binary fields: widths are not fitted to their data and they are not sorted.
    virtual bool isLongField(int modelColumn) const = 0;
    // The model column of a field, or -1 to let the grid look for it in the model's header.
    virtual int modelColumnOfField(const QString &) const { return -1; }
    virtual int currentRow() const = 0;
    virtual void setCurrentRow(int row) = 0;
};

// A data source over a plain item model: active while it has a model, rows removed and sorted
// by the model itself.
class ModelDataSource : public GridDataSource
{
public:
    explicit ModelDataSource(QAbstractItemModel *model) : m_model(model) {}
    bool isActive() const override;
    bool canModify() const override;
    int recordCount() const override;
    void deleteRecords(const QList<int> &rows) override;
    bool sortBy(int modelColumn, bool descending) override;
    bool isLongField(int modelColumn) const override;
    int currentRow() const override { return m_current; }
    void setCurrentRow(int row) override { m_current = row; }

private:
    QAbstractItemModel *m_model;
    int m_current = -1;
};

} // namespace folioman::grid

namespace folioman::data {
class TClientDataSet;
class TDataSetModel;
} // namespace folioman::data

namespace folioman::grid {

using data::TClientDataSet;
using data::TDataSetModel;

// A client dataset as the grid's data set: deletes and sorts through the dataset (sorting by
// its index "px"), and keeps the dataset's current record and the grid's current row together.
class ClientDataSetSource : public GridDataSource
{
public:
    ClientDataSetSource(TClientDataSet *dataSet, TDataSetModel *model) : m_ds(dataSet), m_model(model) {}
    bool isActive() const override;
    bool canModify() const override;
    int recordCount() const override;
    void deleteRecords(const QList<int> &rows) override;
    bool sortBy(int modelColumn, bool descending) override;
    bool isLongField(int modelColumn) const override;
    int modelColumnOfField(const QString &name) const override;
    int currentRow() const override;
    void setCurrentRow(int row) override;

private:
    TClientDataSet *m_ds;
    TDataSetModel *m_model;
};

} // namespace folioman::grid
