#pragma once
// The data grid of the suite's screens: a table view over a data model with laid-out columns
// (TColumnEh), title buttons with sort markers, frozen columns, multiple selection (records,
// rectangles, everything), lookup and pick-list cells, a floating button over one column of the
// current row, cell colours from a handler, and the cut, copy, paste, delete, find, export and
// print operations that the grid actions call.
#include "ClientDataSet.h"
#include "GridColumn.h"

#include <QPixmap>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

namespace folioman::grid {

class GridColumnModel;
class GridDataSource;
class GridWindowModel;
class GridWindowSelection;
class ModelDataSource;
enum class ExportFormat;
struct GridArea;
} // namespace folioman::grid

namespace folioman::data {
class TDataSetModel;
}

// What a cell-params handler may change for one cell.
struct TCellParams
{
    QColor background;
    QColor text;
    QFont font;
    bool hasFont = false;
    QPixmap picture; // when set, drawn centred in the cell in place of its text
};

enum class TGridSelectionType { None, RecordBookmarks, Rectangle, All };

class TDBGridEh : public QTableView
{
    Q_OBJECT
public:
    enum EditAction { eaCut = 1, eaCopy = 2, eaPaste = 4, eaDelete = 8, eaSelectAll = 16 };
    Q_DECLARE_FLAGS(EditActions, EditAction)

    explicit TDBGridEh(QWidget *parent = nullptr);
    ~TDBGridEh() override;

    // The data: an item model, and the data set behind it when there is one (else the grid
    // treats the bare model as its data set). The grid owns neither.
    void setDataModel(QAbstractItemModel *model, folioman::grid::GridDataSource *dataSet = nullptr);
    // A client dataset: the grid makes its own model over it and follows its current record.
    void setDataSet(folioman::data::TClientDataSet *dataSet);
    folioman::data::TClientDataSet *dataSet() const { return m_clientDataSet; }
    QAbstractItemModel *dataModel() const { return m_source; }
    folioman::grid::GridDataSource *dataSource() const;
    bool isDataSetActive() const;
    folioman::grid::GridColumnModel *columnModel() const { return m_columns; }

    // Columns. Inside BeginUpdate/EndUpdate changes are applied once at the end.
    const std::vector<TColumnEh *> &Columns() const { return m_columnList; }
    TColumnEh *AddColumn(const QString &fieldName = {}, const QString &title = {});
    void ClearColumns();
    TColumnEh *ColumnByField(const QString &fieldName) const;
    void MoveColumn(int from, int to);
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_updating > 0; }
    // One column per field of the data model, titled with the field name.
    void AddAllColumns();

    int FrozenCols() const { return m_frozenCols; }
    void setFrozenCols(int count);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    bool AllowEditing() const { return m_allowEditing; }
    void setAllowEditing(bool on);
    bool AllowDelete() const { return m_allowDelete; }
    void setAllowDelete(bool on) { m_allowDelete = on; }
    bool MultiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool on);
    EditActions EditActionsSet() const { return m_editActions; }
    void setEditActions(EditActions a) { m_editActions = a; }
    void setRowHeight(int pixels);
    void setTitleHeight(int pixels);
    // The text that print previews put at the top of the page and exports put in the file name.
    QString Hint() const { return toolTip(); }
    void setHint(const QString &text) { setToolTip(text); }

    // The handler that colours cells; called while painting, never stored per row.
    void setCellParamsHandler(std::function<void(int row, const TColumnEh &, TCellParams &)> h);
    TCellParams cellParams(int row, int column) const;
    // A title click on a title-button column; without a handler the grid sorts by the column.
    void setTitleBtnClickHandler(std::function<void(TColumnEh *)> h) { m_titleClick = std::move(h); }

    // Sorts the data set by the column's field, descending unless the column's marker is Down,
    // and moves the sort marker to it. False (nothing changed) when the field cannot be sorted.
    bool SortByColumn(TColumnEh *column);
    void ClearSortMarkers();

    // The grid's rows, selection and current cell, in data-set rows. The views show a window of
    // the rows (see GridWindow.h), so these hide the view's own, which are in window rows.
    QAbstractItemModel *model() const;
    QItemSelectionModel *selectionModel() const { return m_selection; }
    QModelIndex currentIndex() const;
    void setCurrentIndex(const QModelIndex &index);
    void selectRow(int row);
    void selectAll() override;
    using QTableView::edit;
    void edit(const QModelIndex &index);
    int rowAt(int y) const;
    // The cell under a point of the viewport, as an index of model().
    QModelIndex cellAt(const QPoint &viewportPos) const;
    // The data-set row of an index of model() or of the views' window.
    int rowOf(const QModelIndex &index) const;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QRect visualRect(const QModelIndex &index) const override;
    // The delegate's word that it opened a cell editor: moving the window closes it first.
    void editorOpened(QWidget *editor) { m_editor = editor; }

    // The current record and column.
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int column);
    QRect CellRect(int column, int row) const;
    // Keeps `widget` over the cell of `column` in the current row (one pixel taller each way,
    // `width` pixels wide at the cell's right), shown while the data set is active and not empty.
    void setFloatingButton(QWidget *widget, TColumnEh *column, int width = 42);

    // Selection.
    TGridSelectionType SelectionType() const;
    folioman::grid::GridArea SelectedArea() const; // the current cell when nothing is selected
    QList<int> SelectedRows() const;               // rows of a record selection or of All
    void SelectAll();
    void ClearSelection();

    // The checks and operations of the grid actions.
    bool CanCopy() const;
    bool CanCut() const;
    bool CanPaste() const;
    bool CanDelete() const;
    bool CanSelectAll() const;
    bool CurrentColumnReadOnly() const;
    void CopySelection() const;
    void CutSelection();
    void PasteFromClipboard();
    // Records selected: asks once, then deletes them all. Cells selected: empties them.
    void DeleteSelection();
    // Asks "删除记录吗" once, deletes the current record unless cancelled.
    void DeleteCurrentRecord();
    void ShowFindDialog(const QString &initialText);
    void ExportSelection(folioman::grid::ExportFormat format, const QString &path) const;
    void OptimizeColumnWidths();
    // Widens every visible column narrower than its title to the title's width.
    void WidenToTitles();
    // The width a column needs to show its title whole.
    int titleWidth(const TColumnEh &column) const;
    bool cellEditable(int column) const;

    // For TColumnEh.
    int columnIndex(const TColumnEh *column) const;
    void columnChanged(TColumnEh *column, bool layout);

Q_SIGNALS:
    void titleBtnClick(TColumnEh *column);
    void columnWidthsChanged();
    void cellButtonClick(TColumnEh *column);
    // Selection, current cell, data or columns changed: actions re-check their state.
    void stateChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Window: which data-set rows the views show, and the scroll bar that moves it.
    int rowPitch() const;
    int rowsInViewport() const;
    int maxFirstRow() const;
    qint64 contentTop() const;
    void placeWindow(int value);
    void fitWindow();
    void mirrorWindow();
    void moveWindowTo(int value);
    int firstRowShowing(int row, ScrollHint hint) const;
    void updateVerticalBar();
    void commitOpenEditor();
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onRowHeaderPressed(int section);
    void onRowHeaderEntered(int section);
    void selectRowFromHeader(int row, bool anchor);

    void applyColumns();
    void updateFrozenView();
    void bindFrozenView(bool on);
    void updateFloatingButton();
    void onSectionClicked(int section);
    void onSectionResized(int section, int oldSize, int newSize);
    void onSectionMoved(int logical, int oldVisual, int newVisual);

    QAbstractItemModel *m_source = nullptr;
    folioman::grid::GridDataSource *m_dataSet = nullptr;
    std::unique_ptr<folioman::grid::GridDataSource> m_ownDataSet;
    folioman::data::TDataSetModel *m_ownModel = nullptr;
    QPointer<folioman::data::TClientDataSet> m_clientDataSet;
    folioman::grid::GridColumnModel *m_columns;
    QItemSelectionModel *m_selection;
    folioman::grid::GridWindowModel *m_window;
    folioman::grid::GridWindowSelection *m_windowSelection;
    QPersistentModelIndex m_anchor;   // where a Shift selection starts, in data-set rows
    int m_rowAnchor = -1;             // likewise for Shift clicks on the row indicators
    QItemSelectionModel::SelectionFlags m_rowDragFlag = QItemSelectionModel::NoUpdate;
    QPointer<QWidget> m_editor;       // the cell editor open, if any
    int m_value = 0; // the scroll bar's value: the first row wholly on screen, but at the end
    int m_settingBar = 0;
    bool m_inFocusIn = false;
    bool m_inKeyPress = false;
    bool m_fitting = false;
    std::vector<std::unique_ptr<TColumnEh>> m_ownedColumns;
    std::vector<TColumnEh *> m_columnList;
    QTableView *m_frozen = nullptr;
    int m_frozenCols = 0;
    int m_updating = 0;
    bool m_layoutDirty = false;
    bool m_applying = false;
    bool m_readOnly = false;
    bool m_allowEditing = true;
    bool m_allowDelete = true;
    bool m_multiSelect = false;
    EditActions m_editActions = EditActions(eaCut | eaCopy | eaPaste | eaDelete | eaSelectAll);
    std::function<void(int, const TColumnEh &, TCellParams &)> m_cellParams;
    std::function<void(TColumnEh *)> m_titleClick;
    QPointer<QWidget> m_floating;
    TColumnEh *m_floatingColumn = nullptr;
    int m_floatingWidth = 42;
    QPointer<QWidget> m_findDialog;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridEh::EditActions)
