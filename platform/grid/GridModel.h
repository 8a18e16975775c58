#pragma once
// The item model the grid's view shows: the rows of the data model as they are, the columns
// of the grid in the grid's order, each mapped by field name to a column of the data model.
// Nothing is kept per row, so a data model of any size costs the same.
#include <QAbstractProxyModel>
#include <QList>

class TDBGridEh;

namespace folioman::grid {

// Header role under which a data model may name the field of a column; without it the
// column's header text is taken as the field name.
constexpr int FieldNameRole = Qt::UserRole + 100;

class GridColumnModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit GridColumnModel(TDBGridEh *grid);

    void setSourceModel(QAbstractItemModel *source) override;
    // The grid's columns changed: map them to the data model again.
    void remapColumns();
    void columnLooksChanged(int column);
    // -1 when the grid column's field is not in the data model.
    int sourceColumn(int gridColumn) const;
    static int findField(const QAbstractItemModel *model, const QString &fieldName);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxy) const override;
    QModelIndex mapFromSource(const QModelIndex &source) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void rebuildMap();
    void onSourceDataChanged(const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles);

    TDBGridEh *m_grid;
    QList<int> m_map;          // grid column -> data model column
    QList<QMetaObject::Connection> m_connections;
};

} // namespace folioman::grid
