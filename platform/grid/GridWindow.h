#pragma once
// What the grid's views are given: a window of the grid's rows, as many as the viewport can
// show, starting at a row the grid moves as it scrolls. A view keeps an entry per row of its
// model in its vertical header, so a view over the whole data set would cost memory in
// proportion to the data set; over the window it costs the same for ten rows or ten million.
//
// The grid's own rows (its column model), its selection and its current cell stay in data-set
// rows; GridWindowSelection carries what the views do to their selection over to the grid's,
// and shows the part of the grid's selection that falls in the window.
#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>

#include <functional>

namespace folioman::grid {

class GridWindowModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridWindowModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_source; }

    int offset() const { return m_offset; }
    int capacity() const { return m_capacity; }
    // Shows `capacity` rows from data-set row `offset` on (fewer at the end of the data).
    void setWindow(int offset, int capacity);

    int sourceRow(int windowRow) const { return windowRow < 0 ? -1 : m_offset + windowRow; }
    // -1 when the data-set row is outside the window.
    int windowRow(int sourceRow) const;
    QModelIndex fromSource(const QModelIndex &source) const;
    QModelIndex toSource(const QModelIndex &window) const;
    // While the grid sets its scroll bar the views must not ask for more rows.
    void setFetchBlocked(bool on) { m_fetchBlocked = on; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    // The data set's rows changed under the window (reset, sorted, rows came or went); not sent
    // for setWindow, whose caller knows.
    void windowChanged();

private:
    int countFor(int offset) const;
    void relocate(int offset, const std::function<int(int)> &moved);
    void onSourceDataChanged(const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles);

    QAbstractItemModel *m_source = nullptr;
    QList<QMetaObject::Connection> m_connections;
    int m_offset = 0;
    int m_capacity = 1;
    int m_count = 0;   // rows the window reports, kept so row changes are announced before they show
    int m_columns = 0; // likewise for columns
    bool m_fetchBlocked = false;
    QModelIndexList m_held;                      // window indexes while the data model sorts
    QList<QPersistentModelIndex> m_heldRecords;  // and the records under them
};

// The views' selection model: everything they select or make current is done on the grid's
// selection model in data-set rows; the grid then mirrors the result into the window.
class GridWindowSelection : public QItemSelectionModel
{
    Q_OBJECT
public:
    GridWindowSelection(GridWindowModel *window, QItemSelectionModel *target, QObject *parent);

    QItemSelectionModel *target() const { return m_target; }
    // The grid's selection, and unless told otherwise its current cell, as the window shows them.
    void mirror(bool withCurrent = true);
    // Called with the data-set cell a view makes current with a command that starts a new
    // selection: the anchor of a later Shift selection.
    void setAnchorHandler(std::function<void(const QModelIndex &)> h) { m_onAnchor = std::move(h); }

    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;
    void clear() override;
    void clearCurrentIndex() override;

private:
    QItemSelection toTarget(const QItemSelection &selection) const;

    GridWindowModel *m_window;
    QItemSelectionModel *m_target;
    std::function<void(const QModelIndex &)> m_onAnchor;
    bool m_mirroring = false;
};

} // namespace folioman::grid
