#include "DBGridEh.h"

#include "ClientDataSet.h"
#include "DataSetModel.h"
#include "Error.h"
#include "GridDataSource.h"
#include "GridDialogs.h"
#include "GridExport.h"
#include "GridFind.h"
#include "GridModel.h"
#include "GridWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

#include <algorithm>
#include <set>

using folioman::data::TClientDataSet;
using folioman::data::TField;
using folioman::data::TDataSetModel;

using folioman::grid::GridArea;
using folioman::grid::GridColumnModel;
using folioman::grid::GridDataSource;

namespace {

constexpr int kCellButtonWidth = 16;
const char *const kDeleteRecordQuestion = "删除记录吗";

// Pick-list cells edit in a combo box; ellipsis columns draw their button on the current row.
// Titles drawn whole: the style's label area keeps margins all round, so a title row only as
// high as the font (20 pixels for a CJK-capable face) loses what hangs below the baseline, the
// underscores of "row_id" and "user_name" among it. The section is drawn by the style without
// its text, the text then over the section's full height, centred as the style would.
class GridHeader : public QHeaderView
{
public:
    explicit GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

    // Room the title text needs besides its advance: the style's margins on either side.
    int textPadding() const { return 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 2; }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        initStyleOptionForIndex(&opt, logicalIndex);
        opt.rect = rect;
        const QString text = opt.text;
        const Qt::Alignment align = opt.textAlignment;
        opt.text.clear();
        painter->save();
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        const QVariant textColour = model() ? model()->headerData(logicalIndex, orientation(), Qt::ForegroundRole)
                                            : QVariant();
        painter->setPen(textColour.canConvert<QBrush>() ? textColour.value<QBrush>().color()
                                                        : opt.palette.color(QPalette::ButtonText));
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        QRect textRect = rect.adjusted(margin, 0, -margin, 0);
        if (opt.sortIndicator != QStyleOptionHeader::None)
            textRect.setRight(textRect.right() - style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this));
        const QFontMetrics fm = painter->fontMetrics();
        // A title wider than its section keeps its start in view rather than losing both ends.
        Qt::Alignment horizontal = align & Qt::AlignHorizontal_Mask;
        if (fm.horizontalAdvance(text) > textRect.width())
            horizontal = Qt::AlignLeft;
        painter->setClipRect(rect);
        painter->drawText(textRect, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, text);
        painter->restore();
    }
};

// The frozen columns' view: it shows the grid's window from the same pixel as the grid, which
// lines the last row up with the bottom at the end; it never scrolls vertically on its own.
class FrozenView : public QTableView
{
public:
    using QTableView::QTableView;

    void setRowsOffset(int pixels)
    {
        m_rowsOffset = pixels;
        if (verticalHeader()->offset() != pixels)
            verticalHeader()->setOffset(pixels);
    }

protected:
    void updateGeometries() override
    {
        QTableView::updateGeometries();
        setRowsOffset(m_rowsOffset);
    }
    void scrollContentsBy(int dx, int) override
    {
        QTableView::scrollContentsBy(dx, 0);
        setRowsOffset(m_rowsOffset);
    }

private:
    int m_rowsOffset = 0;
};

class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(TDBGridEh *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const TColumnEh *col = m_grid->Columns().at(index.column());
        if (col->PickList().isEmpty()) {
            QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
            m_grid->editorOpened(editor);
            return editor;
        }
        auto *box = new QComboBox(parent);
        box->setEditable(col->KeyList().isEmpty());
        box->addItems(col->PickList());
        m_grid->editorOpened(box);
        return box;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            const QString text = index.data(Qt::EditRole).toString();
            const int i = box->findText(text);
            if (i >= 0)
                box->setCurrentIndex(i);
            else if (box->isEditable())
                box->setEditText(text);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = m_grid->rowOf(index);
        const TCellParams params = m_grid->cellParams(row, index.column());
        if (!params.picture.isNull()) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            opt.text.clear();
            m_grid->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, m_grid);
            const QSize size = params.picture.deviceIndependentSize().toSize();
            QRect target(QPoint(0, 0), size);
            target.moveCenter(option.rect.center());
            painter->drawPixmap(target, params.picture);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
        const TColumnEh *col = m_grid->Columns().at(index.column());
        if (col->ButtonStyle() != TColumnButtonStyle::Ellipsis || row != m_grid->currentRow())
            return;
        QStyleOptionButton button;
        button.rect = QRect(option.rect.right() - kCellButtonWidth + 1, option.rect.top(),
                            kCellButtonWidth, option.rect.height());
        button.text = QStringLiteral("...");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        m_grid->style()->drawControl(QStyle::CE_PushButton, &button, painter);
    }

private:
    TDBGridEh *m_grid;
};

} // namespace

TDBGridEh::TDBGridEh(QWidget *parent)
    : QTableView(parent), m_columns(new GridColumnModel(this)),
      m_selection(new QItemSelectionModel(m_columns, this)), m_window(new folioman::grid::GridWindowModel(this)),
      m_windowSelection(new folioman::grid::GridWindowSelection(m_window, m_selection, this))
{
    // The grid's selection model follows the column model before the window does, so the
    // window mirrors a selection that has already moved with the rows.
    m_window->setSourceModel(m_columns);
    m_windowSelection->setAnchorHandler([this](const QModelIndex &cell) { m_anchor = cell; });
    setHorizontalHeader(new GridHeader(this));
    QTableView::setModel(m_window);
    QItemSelectionModel *made = QTableView::selectionModel();
    QTableView::setSelectionModel(m_windowSelection);
    delete made;
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(14);
    // The row indicators select records by data-set row, so a Shift click reaches rows that
    // have scrolled out of the window.
    disconnect(verticalHeader(), &QHeaderView::sectionPressed, this, nullptr);
    disconnect(verticalHeader(), &QHeaderView::sectionEntered, this, nullptr);
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, &TDBGridEh::onRowHeaderPressed);
    connect(verticalHeader(), &QHeaderView::sectionEntered, this, &TDBGridEh::onRowHeaderEntered);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGridEh::onSectionClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TDBGridEh::onSectionResized);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &TDBGridEh::onSectionMoved);
    // The current cell is set before its selection is announced: it is mirrored when its own
    // change is, where the view may scroll to it.
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, [this] {
        m_windowSelection->mirror(false);
        Q_EMIT stateChanged();
    });
    connect(m_selection, &QItemSelectionModel::currentChanged, this, &TDBGridEh::onCurrentChanged);
    connect(m_window, &folioman::grid::GridWindowModel::windowChanged, this, [this] {
        fitWindow();
        mirrorWindow();
    });
    auto refresh = [this] {
        updateFloatingButton();
        Q_EMIT stateChanged();
    };
    connect(m_columns, &QAbstractItemModel::modelReset, this, refresh);
    connect(m_columns, &QAbstractItemModel::layoutChanged, this, refresh);
    connect(m_columns, &QAbstractItemModel::rowsRemoved, this, refresh);
    connect(m_columns, &QAbstractItemModel::rowsInserted, this, refresh);
    connect(m_columns, &QAbstractItemModel::rowsMoved, this, refresh);

    m_frozen = new FrozenView(this);
    m_frozen->setHorizontalHeader(new GridHeader(m_frozen));
    m_frozen->setItemDelegate(itemDelegate());
    m_frozen->setFocusPolicy(Qt::NoFocus);
    // Both views show the same window from its top; the grid alone scrolls it.
    m_frozen->setAutoScroll(false);
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    m_frozen->viewport()->installEventFilter(this);
    m_frozen->hide();
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGridEh::onSectionClicked);
    setRowHeight(25);
}

TDBGridEh::~TDBGridEh()
{
    if (m_findDialog)
        delete m_findDialog.data();
    // The column model asks the grid for its columns: the views drop it before the grid's
    // members go, since the base class destructor still repaints headers on the way out.
    m_frozen->setModel(nullptr);
    QTableView::setModel(nullptr);
    delete m_windowSelection;
    m_windowSelection = nullptr;
    m_window->setSourceModel(nullptr);
    delete m_selection;
    m_selection = nullptr;
    delete m_columns;
    m_columns = nullptr;
}

void TDBGridEh::setDataSet(TClientDataSet *dataSet)
{
    TDataSetModel *old = m_ownModel;
    if (m_clientDataSet)
        disconnect(m_clientDataSet, nullptr, this, nullptr);
    m_clientDataSet = dataSet;
    m_ownModel = dataSet ? new TDataSetModel(dataSet, this) : nullptr;
    if (!dataSet) {
        setDataModel(nullptr);
    } else {
        setDataModel(m_ownModel, nullptr);
        m_ownDataSet = std::make_unique<folioman::grid::ClientDataSetSource>(dataSet, m_ownModel);
        m_dataSet = m_ownDataSet.get();
        m_columns->remapColumns();
        applyColumns();
        connect(m_ownModel, &TDataSetModel::editFailed, this,
                [this](const QString &text) { folioman::grid::showError(this, text); });
        connect(dataSet, &TClientDataSet::currentRowChanged, this, [this](int row) {
            if (row >= 0 && row != currentRow())
                selectionModel()->setCurrentIndex(m_columns->index(row, qMax(0, currentColumn())),
                                                  QItemSelectionModel::NoUpdate);
        });
        connect(dataSet, &TClientDataSet::stateChanged, this, &TDBGridEh::stateChanged);
        // After a reset (open, sort, filter) the grid shows the dataset's current record.
        auto follow = [this] {
            if (m_clientDataSet && m_clientDataSet->active() && m_clientDataSet->currentRow() >= 0)
                selectionModel()->setCurrentIndex(m_columns->index(m_clientDataSet->currentRow(), qMax(0, currentColumn())),
                                                  QItemSelectionModel::NoUpdate);
            updateFloatingButton();
        };
        connect(m_columns, &QAbstractItemModel::modelReset, this, follow);
        connect(m_columns, &QAbstractItemModel::rowsRemoved, this, follow);
        connect(m_columns, &QAbstractItemModel::rowsInserted, this, follow);
        connect(m_columns, &QAbstractItemModel::rowsMoved, this, follow);
        follow();
    }
    delete old;
}

void TDBGridEh::setDataModel(QAbstractItemModel *model, GridDataSource *dataSet)
{
    m_source = model;
    m_ownDataSet.reset();
    if (!dataSet && model) {
        m_ownDataSet = std::make_unique<folioman::grid::ModelDataSource>(model);
        dataSet = m_ownDataSet.get();
    }
    m_dataSet = dataSet;
    m_columns->setSourceModel(model);
    applyColumns();
    Q_EMIT stateChanged();
}

GridDataSource *TDBGridEh::dataSource() const { return m_dataSet; }

bool TDBGridEh::isDataSetActive() const { return m_dataSet && m_dataSet->isActive(); }

TColumnEh *TDBGridEh::AddColumn(const QString &fieldName, const QString &title)
{
    m_ownedColumns.push_back(std::make_unique<TColumnEh>(this));
    TColumnEh *col = m_ownedColumns.back().get();
    m_columnList.push_back(col);
    ++m_updating;
    col->setFieldName(fieldName);
    col->setTitle(title);
    --m_updating;
    columnChanged(col, true);
    return col;
}

void TDBGridEh::ClearColumns()
{
    m_columnList.clear();
    m_floatingColumn = nullptr;
    // Columns stay alive until the grid goes, so a handler holding one does not dangle.
    columnChanged(nullptr, true);
}

TColumnEh *TDBGridEh::ColumnByField(const QString &fieldName) const
{
    for (TColumnEh *c : m_columnList)
        if (c->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TDBGridEh::MoveColumn(int from, int to)
{
    const int n = int(m_columnList.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    TColumnEh *c = m_columnList.at(from);
    m_columnList.erase(m_columnList.begin() + from);
    m_columnList.insert(m_columnList.begin() + to, c);
    columnChanged(c, true);
}

void TDBGridEh::BeginUpdate() { ++m_updating; }

void TDBGridEh::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0 && m_layoutDirty) {
        m_layoutDirty = false;
        applyColumns();
    }
}

void TDBGridEh::AddAllColumns()
{
    if (!m_source)
        return;
    BeginUpdate();
    for (int c = 0; c < m_source->columnCount(); ++c) {
        QVariant name = m_source->headerData(c, Qt::Horizontal, folioman::grid::FieldNameRole);
        if (!name.isValid())
            name = m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole);
        AddColumn(name.toString(), name.toString());
    }
    EndUpdate();
}

int TDBGridEh::columnIndex(const TColumnEh *column) const
{
    const auto it = std::find(m_columnList.begin(), m_columnList.end(), column);
    return it == m_columnList.end() ? -1 : int(it - m_columnList.begin());
}

void TDBGridEh::columnChanged(TColumnEh *column, bool layout)
{
    if (m_updating > 0) {
        m_layoutDirty = true;
        return;
    }
    const int i = columnIndex(column);
    if (layout || i < 0) {
        applyColumns();
        return;
    }
    m_applying = true;
    setColumnWidth(i, column->Width());
    setColumnHidden(i, !column->Visible());
    m_applying = false;
    m_columns->columnLooksChanged(i);
    updateFrozenView();
    updateFloatingButton();
    Q_EMIT stateChanged();
}

void TDBGridEh::applyColumns()
{
    m_applying = true;
    m_columns->remapColumns();
    for (int i = 0; i < int(m_columnList.size()); ++i) {
        setColumnWidth(i, m_columnList[i]->Width());
        setColumnHidden(i, !m_columnList[i]->Visible());
    }
    m_applying = false;
    updateFrozenView();
    updateFloatingButton();
    Q_EMIT stateChanged();
}

void TDBGridEh::setFrozenCols(int count)
{
    m_frozenCols = qMax(0, count);
    updateFrozenView();
}

// The frozen view is over the window only while it shows columns, so a grid without frozen
// columns does not keep a second view up to date.
void TDBGridEh::bindFrozenView(bool on)
{
    if (on == (m_frozen->model() == m_window))
        return;
    QItemSelectionModel *own = m_frozen->selectionModel();
    m_frozen->setModel(on ? m_window : nullptr);
    if (own && own->parent() == m_frozen)
        delete own; // the one the view made when it was given a model
    if (on) {
        own = m_frozen->selectionModel();
        m_frozen->setSelectionModel(m_windowSelection);
        if (own && own->parent() == m_frozen)
            delete own;
    }
}

void TDBGridEh::updateFrozenView()
{
    const int n = qMin(m_frozenCols, int(m_columnList.size()));
    bindFrozenView(n > 0);
    if (n == 0) {
        m_frozen->hide();
        return;
    }
    int width = 0;
    for (int i = 0; i < int(m_columnList.size()); ++i) {
        const bool shown = i < n && m_columnList[i]->Visible();
        m_frozen->setColumnHidden(i, !shown);
        if (shown) {
            m_frozen->setColumnWidth(i, m_columnList[i]->Width());
            width += m_columnList[i]->Width();
        }
    }
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                          viewport()->height() + horizontalHeader()->height());
    m_frozen->show();
    m_frozen->raise();
    if (m_floating)
        m_floating->raise();
}

void TDBGridEh::setReadOnly(bool on)
{
    m_readOnly = on;
    setEditTriggers(on || !m_allowEditing ? NoEditTriggers
                                          : (DoubleClicked | EditKeyPressed | AnyKeyPressed));
    Q_EMIT stateChanged();
}

void TDBGridEh::setAllowEditing(bool on)
{
    m_allowEditing = on;
    setReadOnly(m_readOnly);
}

void TDBGridEh::setMultiSelect(bool on)
{
    m_multiSelect = on;
    setSelectionMode(on ? ExtendedSelection : SingleSelection);
}

void TDBGridEh::setRowHeight(int pixels)
{
    verticalHeader()->setMinimumSectionSize(qMin(pixels, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(pixels);
    fitWindow();
    updateFrozenView();
}

void TDBGridEh::setTitleHeight(int pixels)
{
    horizontalHeader()->setFixedHeight(pixels);
    updateFrozenView();
}

void TDBGridEh::setCellParamsHandler(std::function<void(int, const TColumnEh &, TCellParams &)> h)
{
    m_cellParams = std::move(h);
    viewport()->update();
}

TCellParams TDBGridEh::cellParams(int row, int column) const
{
    TCellParams p;
    const TColumnEh *col = m_columnList.at(column);
    p.background = col->Color();
    if (col->HasFont()) {
        p.font = col->Font();
        p.hasFont = true;
    }
    if (m_cellParams)
        m_cellParams(row, *col, p);
    return p;
}

bool TDBGridEh::SortByColumn(TColumnEh *column)
{
    const int i = columnIndex(column);
    const int sc = m_columns->sourceColumn(i);
    if (i < 0 || sc < 0 || !isDataSetActive())
        return false;
    const bool descending = column->SortMarker() != TSortMarker::Down;
    // What is typed in an open cell is written first: the record may leave the rows on screen.
    commitOpenEditor();
    if (!m_dataSet->sortBy(sc, descending))
        return false;
    BeginUpdate();
    for (TColumnEh *c : m_columnList)
        c->setSortMarker(TSortMarker::None);
    column->setSortMarker(descending ? TSortMarker::Down : TSortMarker::Up);
    m_layoutDirty = false;
    EndUpdate();
    Q_EMIT m_columns->headerDataChanged(Qt::Horizontal, 0, int(m_columnList.size()) - 1);
    return true;
}

void TDBGridEh::ClearSortMarkers()
{
    for (TColumnEh *c : m_columnList)
        if (c->SortMarker() != TSortMarker::None)
            c->setSortMarker(TSortMarker::None);
}

void TDBGridEh::onSectionClicked(int section)
{
    if (section < 0 || section >= int(m_columnList.size()))
        return;
    TColumnEh *col = m_columnList[section];
    if (!col->TitleButton())
        return;
    Q_EMIT titleBtnClick(col);
    if (m_titleClick)
        m_titleClick(col);
    else
        SortByColumn(col);
}

void TDBGridEh::onSectionResized(int section, int, int newSize)
{
    if (m_applying || section < 0 || section >= int(m_columnList.size()) || newSize == 0)
        return;
    m_applying = true;
    m_columnList[section]->setWidth(newSize);
    m_applying = false;
    Q_EMIT columnWidthsChanged();
}

void TDBGridEh::onSectionMoved(int, int oldVisual, int newVisual)
{
    if (m_applying)
        return;
    // The column list holds the order; the header goes back to showing it one to one.
    m_applying = true;
    horizontalHeader()->moveSection(newVisual, oldVisual);
    m_applying = false;
    MoveColumn(oldVisual, newVisual);
    Q_EMIT columnWidthsChanged();
}

int TDBGridEh::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

int TDBGridEh::currentColumn() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

void TDBGridEh::setCurrentCell(int row, int column)
{
    setCurrentIndex(m_columns->index(row, column));
}

QRect TDBGridEh::CellRect(int column, int row) const
{
    const QRect r = visualRect(m_columns->index(row, column));
    return r.isValid() ? r.translated(viewport()->pos()) : QRect();
}

void TDBGridEh::setFloatingButton(QWidget *widget, TColumnEh *column, int width)
{
    m_floating = widget;
    m_floatingColumn = column;
    m_floatingWidth = width;
    if (widget && widget->parentWidget() != this)
        widget->setParent(this);
    updateFloatingButton();
}

void TDBGridEh::updateFloatingButton()
{
    if (!m_floating)
        return;
    const int col = columnIndex(m_floatingColumn);
    const int row = currentRow();
    const QRect cell = col >= 0 && row >= 0 ? CellRect(col, row) : QRect();
    if (!isDataSetActive() || !cell.isValid() || isColumnHidden(col)) {
        m_floating->hide();
        return;
    }
    m_floating->setGeometry(cell.right() - m_floatingWidth + 1, cell.top() - 1, m_floatingWidth,
                            cell.height() + 2);
    m_floating->show();
    m_floating->raise();
}

void TDBGridEh::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozenView();
    updateFloatingButton();
}

// The vertical scroll bar moves the window; the views themselves never scroll vertically.
void TDBGridEh::scrollContentsBy(int dx, int dy)
{
    if (dy != 0 && m_settingBar == 0)
        moveWindowTo(verticalScrollBar()->value());
    QTableView::scrollContentsBy(dx, 0);
    updateFloatingButton();
}

// The window's current cell: the view's own business (editors, repaint, scrolling to it).
void TDBGridEh::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    updateFloatingButton();
}

// The grid's current cell, in data-set rows.
void TDBGridEh::onCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // A current record outside the window (moved by the data set, or by a key) is brought in
    // the way the view brings in a cell; inside it, the view scrolls to it when it should.
    if (current.isValid() && m_window->windowRow(current.row()) < 0)
        moveWindowTo(firstRowShowing(current.row(), EnsureVisible));
    m_windowSelection->mirror();
    if (m_dataSet && current.isValid() && current.row() != previous.row()) {
        // Leaving a record posts it; a refused post is shown and the grid stays usable.
        try {
            m_dataSet->setCurrentRow(current.row());
        } catch (const folioman::Error &e) {
            folioman::grid::showError(this, e.text());
        }
    }
    if (current.row() != previous.row())
        viewport()->update();
    updateFloatingButton();
    Q_EMIT stateChanged();
}

void TDBGridEh::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex idx = cellAt(event->pos());
    if (idx.isValid() && idx.row() == currentRow() && event->button() == Qt::LeftButton) {
        TColumnEh *col = m_columnList.at(idx.column());
        const QRect r = visualRect(idx);
        if (col->ButtonStyle() == TColumnButtonStyle::Ellipsis
            && event->pos().x() > r.right() - kCellButtonWidth) {
            Q_EMIT cellButtonClick(col);
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void TDBGridEh::contextMenuEvent(QContextMenuEvent *event)
{
    // A mouse menu arrives through the viewport in its coordinates; a keyboard one is for the
    // current cell.
    const int c = event->reason() == QContextMenuEvent::Keyboard ? currentColumn() : columnAt(event->pos().x());
    QMenu *menu = c >= 0 && c < int(m_columnList.size()) ? m_columnList[c]->PopupMenu() : nullptr;
    if (!menu) {
        QTableView::contextMenuEvent(event);
        return;
    }
    menu->popup(event->globalPos());
}

// --- selection ---

TGridSelectionType TDBGridEh::SelectionType() const
{
    const QItemSelection sel = selectionModel()->selection();
    const int rows = m_columns->rowCount();
    const int cols = m_columns->columnCount();
    if (sel.isEmpty() || rows == 0 || cols == 0)
        return TGridSelectionType::None;
    bool wholeRows = true;
    qint64 cells = 0;
    for (const QItemSelectionRange &r : sel) {
        if (r.left() != 0 || r.right() != cols - 1)
            wholeRows = false;
        cells += qint64(r.width()) * r.height();
    }
    if (wholeRows && cells >= qint64(rows) * cols)
        return TGridSelectionType::All;
    if (wholeRows && sel.size() >= 1 && (sel.size() > 1 || m_multiSelect))
        return TGridSelectionType::RecordBookmarks;
    if (cells <= 1)
        return TGridSelectionType::None; // the current cell alone is no selection
    return TGridSelectionType::Rectangle;
}

QList<int> TDBGridEh::SelectedRows() const
{
    QList<int> rows;
    switch (SelectionType()) {
    case TGridSelectionType::All:
        rows.reserve(m_columns->rowCount());
        for (int r = 0; r < m_columns->rowCount(); ++r)
            rows.append(r);
        break;
    case TGridSelectionType::RecordBookmarks: {
        std::set<int> unique;
        for (const QItemSelectionRange &r : selectionModel()->selection())
            for (int row = r.top(); row <= r.bottom(); ++row)
                unique.insert(row);
        rows = QList<int>(unique.begin(), unique.end());
        break;
    }
    default:
        break;
    }
    return rows;
}

GridArea TDBGridEh::SelectedArea() const
{
    GridArea area;
    const TGridSelectionType type = SelectionType();
    auto visibleColumns = [&](int from, int to) {
        for (int c = from; c <= to; ++c)
            if (!isColumnHidden(c))
                area.columns.append(c);
    };
    if (type == TGridSelectionType::None) {
        if (currentIndex().isValid()) {
            area.rows.append(currentRow());
            visibleColumns(currentColumn(), currentColumn());
        }
        return area;
    }
    if (type != TGridSelectionType::Rectangle) {
        area.rows = SelectedRows();
        visibleColumns(0, m_columns->columnCount() - 1);
        return area;
    }
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    for (const QItemSelectionRange &r : selectionModel()->selection()) {
        top = qMin(top, r.top());
        bottom = qMax(bottom, r.bottom());
        left = qMin(left, r.left());
        right = qMax(right, r.right());
    }
    for (int r = top; r <= bottom; ++r)
        area.rows.append(r);
    visibleColumns(left, right);
    return area;
}

void TDBGridEh::SelectAll()
{
    if (m_columns->rowCount() == 0 || m_columns->columnCount() == 0)
        return;
    selectionModel()->select(QItemSelection(m_columns->index(0, 0),
                                            m_columns->index(m_columns->rowCount() - 1,
                                                             m_columns->columnCount() - 1)),
                             QItemSelectionModel::ClearAndSelect);
}

void TDBGridEh::ClearSelection() { selectionModel()->clearSelection(); }

// --- checks and operations of the grid actions ---

bool TDBGridEh::CanCopy() const
{
    return isDataSetActive() && m_columns->rowCount() > 0 && !SelectedArea().isEmpty();
}

bool TDBGridEh::CanCut() const { return CanCopy() && CanDelete(); }

bool TDBGridEh::CanPaste() const
{
    const QClipboard *cb = QGuiApplication::clipboard();
    return isDataSetActive() && currentIndex().isValid() && cb && !cb->text().isEmpty();
}

bool TDBGridEh::CanDelete() const
{
    if (!isDataSetActive() || m_columns->rowCount() == 0 || SelectedArea().isEmpty())
        return false;
    const TGridSelectionType t = SelectionType();
    if (t == TGridSelectionType::All || t == TGridSelectionType::RecordBookmarks)
        return m_allowDelete && m_dataSet->canModify();
    return true;
}

bool TDBGridEh::CanSelectAll() const { return isDataSetActive() && m_columns->rowCount() > 0; }

bool TDBGridEh::CurrentColumnReadOnly() const
{
    const int c = currentColumn();
    return c >= 0 && m_columnList.at(c)->ReadOnly();
}

bool TDBGridEh::cellEditable(int column) const
{
    return !m_readOnly && m_allowEditing && column >= 0 && column < int(m_columnList.size())
           && !m_columnList[column]->ReadOnly();
}

void TDBGridEh::CopySelection() const
{
    const GridArea area = SelectedArea();
    QStringList lines;
    lines.reserve(area.rows.size());
    for (int r : area.rows) {
        QStringList cells;
        for (int c : area.columns)
            cells.append(m_columns->index(r, c).data(Qt::DisplayRole).toString());
        lines.append(cells.join(QLatin1Char('\t')));
    }
    QGuiApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
}

void TDBGridEh::CutSelection()
{
    CopySelection();
    DeleteSelection();
}

void TDBGridEh::PasteFromClipboard()
{
    const QModelIndex start = currentIndex();
    if (!start.isValid())
        return;
    QString text = QGuiApplication::clipboard()->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<int> targets; // visible columns from the current one on
    for (int c = start.column(); c < m_columns->columnCount(); ++c)
        if (!isColumnHidden(c))
            targets.append(c);
    for (int i = 0; i < lines.size() && start.row() + i < m_columns->rowCount(); ++i) {
        const QStringList cells = lines.at(i).split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size() && j < targets.size(); ++j)
            if (cellEditable(targets.at(j)))
                m_columns->setData(m_columns->index(start.row() + i, targets.at(j)), cells.at(j),
                                   Qt::EditRole);
    }
}

void TDBGridEh::DeleteSelection()
{
    if (!CanDelete())
        return;
    const TGridSelectionType t = SelectionType();
    if (t == TGridSelectionType::All || t == TGridSelectionType::RecordBookmarks) {
        const QList<int> rows = SelectedRows();
        // One question for the whole selection, then every record goes.
        if (!folioman::grid::confirmOkCancel(this, QString::fromUtf8(kDeleteRecordQuestion)))
            return;
        ClearSelection();
        m_dataSet->deleteRecords(rows);
        return;
    }
    const GridArea area = SelectedArea();
    for (int r : area.rows)
        for (int c : area.columns)
            if (cellEditable(c))
                m_columns->setData(m_columns->index(r, c), QVariant(), Qt::EditRole);
}

void TDBGridEh::DeleteCurrentRecord()
{
    if (!isDataSetActive() || currentRow() < 0)
        return;
    if (!folioman::grid::confirmOkCancel(this, QString::fromUtf8(kDeleteRecordQuestion)))
        return;
    m_dataSet->deleteRecords({currentRow()});
}

void TDBGridEh::ShowFindDialog(const QString &initialText)
{
    if (!m_findDialog)
        m_findDialog = new TDBGridEhFindDlg(this);
    auto *dlg = static_cast<TDBGridEhFindDlg *>(m_findDialog.data());
    dlg->setSearchText(initialText);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}

void TDBGridEh::ExportSelection(folioman::grid::ExportFormat format, const QString &path) const
{
    folioman::grid::exportArea(*m_columns, SelectedArea(), format, path);
}

void TDBGridEh::OptimizeColumnWidths()
{
    if (m_columns->rowCount() + 1 <= 2)
        return;
    // Fitting looks at the rows on screen, so a large data set costs no more than a small one.
    const int first = qMax(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = m_columns->rowCount() - 1;
    BeginUpdate();
    for (int c = 0; c < int(m_columnList.size()); ++c) {
        TColumnEh *col = m_columnList[c];
        if (!col->Visible())
            continue;
        const int sc = m_columns->sourceColumn(c);
        if (sc >= 0 && !m_dataSet->isLongField(sc)) {
            const QFontMetrics fm(col->HasFont() ? col->Font() : font());
            int width = 0;
            for (int r = first; r <= last; ++r)
                width = qMax(width, fm.horizontalAdvance(m_columns->index(r, c).data().toString()));
            col->setWidth(width + 8);
        }
    }
    for (TColumnEh *col : m_columnList) {
        if (!col->Visible())
            continue;
        col->setWidth(qMax(col->Width(), titleWidth(*col)));
        if (col->Width() == 64)
            col->setWidth(63);
    }
    EndUpdate();
    Q_EMIT columnWidthsChanged();
}

int TDBGridEh::titleWidth(const TColumnEh &column) const
{
    const auto *header = static_cast<const GridHeader *>(horizontalHeader());
    // An untitled column shows its field name: measure what the header shows.
    const QString shown = m_columns->headerData(columnIndex(&column), Qt::Horizontal, Qt::DisplayRole).toString();
    return header->fontMetrics().horizontalAdvance(shown) + qMax(10, header->textPadding());
}

void TDBGridEh::WidenToTitles()
{
    BeginUpdate();
    for (TColumnEh *col : m_columnList)
        if (col->Visible() && col->Width() < titleWidth(*col))
            col->setWidth(titleWidth(*col));
    EndUpdate();
    Q_EMIT columnWidthsChanged();
}

// --- the window of rows the views show ---

QAbstractItemModel *TDBGridEh::model() const { return m_columns; }

QModelIndex TDBGridEh::currentIndex() const { return m_selection ? m_selection->currentIndex() : QModelIndex(); }

void TDBGridEh::setCurrentIndex(const QModelIndex &index)
{
    // As the view's own: the command its selection mode gives a cell made current by code.
    const QItemSelectionModel::SelectionFlags command = selectionCommand(QModelIndex(), nullptr);
    if (index.isValid() && command != QItemSelectionModel::NoUpdate && !(command & QItemSelectionModel::Current))
        m_anchor = index;
    m_selection->setCurrentIndex(index, command);
}

void TDBGridEh::edit(const QModelIndex &index)
{
    if (index.model() != m_columns) {
        QTableView::edit(index);
        return;
    }
    scrollTo(index);
    QTableView::edit(m_window->fromSource(index));
}

int TDBGridEh::rowOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    return index.model() == m_window ? m_window->sourceRow(index.row()) : index.row();
}

int TDBGridEh::rowAt(int y) const
{
    const int r = QTableView::rowAt(y);
    return r < 0 ? -1 : m_window->sourceRow(r);
}

QModelIndex TDBGridEh::cellAt(const QPoint &viewportPos) const { return m_window->toSource(indexAt(viewportPos)); }

QRect TDBGridEh::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_columns)
        return QTableView::visualRect(index);
    const int r = m_window->windowRow(index.row());
    if (r >= 0)
        return QTableView::visualRect(m_window->index(r, index.column()));
    // Outside the window: where the cell would be, as the view places cells it has scrolled past.
    if (m_window->rowCount() == 0)
        return {};
    const QRect first = QTableView::visualRect(m_window->index(0, index.column()));
    return first.translated(0, (index.row() - m_window->offset()) * rowPitch());
}

int TDBGridEh::rowPitch() const { return qMax(1, verticalHeader()->defaultSectionSize()); }

// Rows wholly on screen, as the view counts them for its page step: all of them when every row
// and column fits without scroll bars.
int TDBGridEh::rowsInViewport() const
{
    const int rows = m_columns->rowCount();
    const QSize most = maximumViewportSize();
    int height = viewport()->height();
    if (most.width() >= horizontalHeader()->length() && qint64(most.height()) >= qint64(rows) * rowPitch())
        height = most.height();
    return qMax(1, qMin(rows, height / rowPitch()));
}

int TDBGridEh::maxFirstRow() const { return qMax(0, m_columns->rowCount() - rowsInViewport()); }

// Where the top of the viewport is, in pixels from the first row: at the scroll bar's end the
// view lines its last row up with the bottom, as the view does, which cuts the row at the top.
qint64 TDBGridEh::contentTop() const
{
    const int most = maxFirstRow();
    if (most > 0 && m_value >= most)
        return qMax<qint64>(0, qint64(m_columns->rowCount()) * rowPitch() - viewport()->height());
    return qint64(m_value) * rowPitch();
}

// The scroll value that shows `row` as the view's scrollTo would: at the top, at the bottom, in
// the middle, or moved only as far as it must be.
int TDBGridEh::firstRowShowing(int row, ScrollHint hint) const
{
    const int pitch = rowPitch();
    const int height = viewport()->height();
    if (hint == EnsureVisible) {
        const qint64 y = qint64(row) * pitch - contentTop();
        if (y < 0 || pitch > height)
            hint = PositionAtTop;
        else if (y + pitch > height)
            hint = PositionAtBottom;
        else
            return m_value;
    }
    int top = row;
    if (hint == PositionAtBottom || hint == PositionAtCenter) {
        const int room = hint == PositionAtCenter ? height / 2 : height;
        for (int y = pitch; top > 0 && y + pitch <= room; y += pitch)
            --top;
    }
    return std::clamp(top, 0, maxFirstRow());
}

void TDBGridEh::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const int row = rowOf(index);
    if (row < 0 || (index.model() != m_columns && index.model() != m_window))
        return;
    moveWindowTo(firstRowShowing(row, hint));
    // The view scrolls the columns; its vertical scrolling is undone by the window's bar.
    const QModelIndex shown = m_window->index(m_window->windowRow(row), index.column());
    if (!shown.isValid())
        return;
    ++m_settingBar;
    QTableView::scrollTo(shown, hint);
    --m_settingBar;
    updateVerticalBar();
}

void TDBGridEh::commitOpenEditor()
{
    if (!m_editor || state() != EditingState)
        return;
    // The editor belongs to a window row, which is about to show another record (or to the
    // record, which a sort may take out of the window): the text is written to the record it
    // was opened on, and the editor closes.
    QWidget *view = m_editor->parentWidget() ? m_editor->parentWidget()->parentWidget() : nullptr;
    if (view != this && view != m_frozen)
        return;
    QWidget *editor = m_editor;
    QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget *, editor));
    if (m_editor)
        QMetaObject::invokeMethod(view, "closeEditor", Q_ARG(QWidget *, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    m_editor = nullptr;
}

void TDBGridEh::moveWindowTo(int value)
{
    placeWindow(value);
    updateVerticalBar();
    updateFloatingButton();
}

// Shows the rows for scroll value `value`: the window starts at the first row on screen, whole
// or cut, and the views' row headers are offset by the part of it above the viewport.
void TDBGridEh::placeWindow(int value)
{
    m_value = std::clamp(value, 0, maxFirstRow());
    const int pitch = rowPitch();
    const qint64 top = contentTop();
    const int first = int(top / pitch);
    const int capacity = (viewport()->height() + pitch - 1) / pitch + 1;
    if (first != m_window->offset() || capacity != m_window->capacity()) {
        if (first != m_window->offset())
            commitOpenEditor();
        m_window->setWindow(first, capacity);
        mirrorWindow();
        viewport()->update();
        verticalHeader()->viewport()->update();
        if (m_frozen && m_frozen->isVisible())
            m_frozen->viewport()->update();
    }
    const int inside = int(top - qint64(first) * pitch);
    if (verticalHeader()->offset() != inside)
        verticalHeader()->setOffset(inside);
    if (m_frozen)
        static_cast<FrozenView *>(m_frozen)->setRowsOffset(inside);
}

// The grid's selection and current cell shown in the window. The current cell's window row
// changes as the window moves over it, which is no reason for the view to scroll to it.
void TDBGridEh::mirrorWindow()
{
    const bool scroll = hasAutoScroll();
    setAutoScroll(false);
    m_windowSelection->mirror();
    setAutoScroll(scroll);
}

// The window holds the rows that show, whole or in part, and one more.
void TDBGridEh::fitWindow()
{
    if (m_fitting)
        return;
    m_fitting = true;
    placeWindow(m_value);
    updateVerticalBar();
    m_fitting = false;
}

void TDBGridEh::updateVerticalBar()
{
    QScrollBar *bar = verticalScrollBar();
    ++m_settingBar;
    const int rows = m_columns->rowCount();
    const int page = rowsInViewport();
    bar->setRange(0, qMax(0, rows - page));
    bar->setPageStep(page);
    bar->setSingleStep(1);
    bar->setValue(m_value);
    --m_settingBar;
    const int inside = int(contentTop() - qint64(m_window->offset()) * rowPitch());
    if (verticalHeader()->offset() != inside)
        verticalHeader()->setOffset(inside);
    if (m_frozen)
        static_cast<FrozenView *>(m_frozen)->setRowsOffset(inside);
}

void TDBGridEh::updateGeometries()
{
    // The view sets its bar for the window's rows; the grid then sets it for all of them.
    ++m_settingBar;
    m_window->setFetchBlocked(true);
    QTableView::updateGeometries();
    m_window->setFetchBlocked(false);
    --m_settingBar;
    fitWindow();
}

void TDBGridEh::focusInEvent(QFocusEvent *event)
{
    // A current cell scrolled out of the window is still current: focus must not pick another.
    m_inFocusIn = true;
    QTableView::focusInEvent(event);
    m_inFocusIn = false;
}

void TDBGridEh::keyPressEvent(QKeyEvent *event)
{
    m_inKeyPress = true;
    QTableView::keyPressEvent(event);
    m_inKeyPress = false;
}

QModelIndex TDBGridEh::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    const int rows = m_columns->rowCount();
    const int columns = m_columns->columnCount();
    if (m_inFocusIn && current.isValid())
        return {};
    if (!current.isValid() || rows == 0 || columns == 0) {
        // The view starts at the first visible cell of the first row.
        if (rows > 0)
            moveWindowTo(0);
        return QTableView::moveCursor(cursorAction, modifiers);
    }
    const QHeaderView *titles = horizontalHeader();
    auto shownColumn = [&](int visual) { return !isColumnHidden(titles->logicalIndex(visual)); };
    const int pitch = rowPitch();
    const int height = viewport()->height();
    int row = current.row();
    int visual = titles->visualIndex(current.column());
    if (isRightToLeft()) {
        if (cursorAction == MoveLeft)
            cursorAction = MoveRight;
        else if (cursorAction == MoveRight)
            cursorAction = MoveLeft;
    }
    switch (cursorAction) {
    case MoveUp:
        row = qMax(0, row - 1);
        break;
    case MoveDown:
        row = qMin(rows - 1, row + 1);
        break;
    case MovePageUp: {
        // The row a viewport's height above the current cell's bottom, or the first.
        const int cellHeight = QTableView::visualRect(m_window->index(0, current.column())).height();
        const qint64 y = qint64(row) * pitch + cellHeight - 1 - height;
        row = y < 0 ? 0 : int(y / pitch);
        break;
    }
    case MovePageDown: {
        // The row a viewport's height below its top, or the last.
        const qint64 y = qint64(row) * pitch + height;
        row = y >= qint64(rows) * pitch ? rows - 1 : int(y / pitch);
        break;
    }
    case MoveLeft: {
        int v = visual - 1;
        while (v >= 0 && !shownColumn(v))
            --v;
        if (v >= 0)
            visual = v;
        break;
    }
    case MoveRight: {
        int v = visual + 1;
        while (v < columns && !shownColumn(v))
            ++v;
        if (v < columns)
            visual = v;
        break;
    }
    case MoveHome:
        visual = 0;
        while (visual < columns - 1 && !shownColumn(visual))
            ++visual;
        if (modifiers & Qt::ControlModifier)
            row = 0;
        break;
    case MoveEnd:
        visual = columns - 1;
        while (visual > 0 && !shownColumn(visual))
            --visual;
        if (modifiers & Qt::ControlModifier)
            row = rows - 1;
        break;
    case MoveNext:
    case MovePrevious: {
        // Tab may wrap to the next or previous row: have both in the window, then let the view
        // step as it does.
        const int neighbour = std::clamp(row + (cursorAction == MoveNext ? 1 : -1), 0, rows - 1);
        if (m_window->windowRow(row) < 0)
            moveWindowTo(firstRowShowing(row, EnsureVisible));
        if (m_window->windowRow(neighbour) < 0)
            moveWindowTo(firstRowShowing(neighbour, EnsureVisible));
        return QTableView::moveCursor(cursorAction, modifiers);
    }
    }
    // The view scrolls to the new cell once it is current; it only has to be in the window.
    if (m_window->windowRow(row) < 0)
        moveWindowTo(firstRowShowing(row, EnsureVisible));
    return m_window->index(m_window->windowRow(row), titles->logicalIndex(visual));
}

// A Shift selection runs from the anchor in data-set rows, which may have left the window, to
// the cell under the mouse, or from the keyboard to the cell just made current (the window may
// have moved under the point the view gives, to show that cell whole).
void TDBGridEh::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!(command & QItemSelectionModel::Current) || !m_anchor.isValid()) {
        QTableView::setSelection(rect, command);
        const QModelIndex at = cellAt(rect.topLeft());
        if (at.isValid())
            m_anchor = at;
        return;
    }
    const QModelIndex to = m_inKeyPress ? currentIndex() : cellAt(rect.bottomRight());
    if (!to.isValid())
        return;
    const QItemSelection range(m_columns->index(qMin(m_anchor.row(), to.row()), qMin(m_anchor.column(), to.column())),
                               m_columns->index(qMax(m_anchor.row(), to.row()), qMax(m_anchor.column(), to.column())));
    m_selection->select(range, command);
}

void TDBGridEh::selectAll()
{
    if (selectionMode() == MultiSelection || selectionMode() == ExtendedSelection)
        SelectAll();
}

void TDBGridEh::selectRow(int row) { selectRowFromHeader(row, true); }

void TDBGridEh::onRowHeaderPressed(int section) { selectRowFromHeader(m_window->sourceRow(section), true); }

// The indicators report a section entered while a press drags over them: the selection
// extends from where the press was, as the view's does.
void TDBGridEh::onRowHeaderEntered(int section) { selectRowFromHeader(m_window->sourceRow(section), false); }

// A row indicator pressed (anchor) or dragged over: the view's row selection, in data-set rows.
void TDBGridEh::selectRowFromHeader(int row, bool anchor)
{
    if (selectionBehavior() == SelectColumns || (selectionMode() == SingleSelection && selectionBehavior() == SelectItems))
        return;
    if (row < 0 || row >= m_columns->rowCount())
        return;
    const int column = horizontalHeader()->logicalIndexAt(isRightToLeft() ? viewport()->width() : 0);
    const QModelIndex index = m_columns->index(row, qMax(0, column));
    QItemSelectionModel::SelectionFlags command = selectionCommand(m_window->fromSource(index), nullptr);
    m_selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if ((anchor && !(command & QItemSelectionModel::Current)) || selectionMode() == SingleSelection || m_rowAnchor < 0
        || m_rowAnchor >= m_columns->rowCount())
        m_rowAnchor = row;
    if (selectionMode() != SingleSelection && command.testFlag(QItemSelectionModel::Toggle)) {
        if (anchor)
            m_rowDragFlag = m_selection->isRowSelected(row, {}) ? QItemSelectionModel::Deselect
                                                                : QItemSelectionModel::Select;
        command &= ~QItemSelectionModel::Toggle;
        command |= m_rowDragFlag;
        if (!anchor)
            command |= QItemSelectionModel::Current;
    }
    const QModelIndex upper = m_columns->index(qMin(m_rowAnchor, row), index.column());
    const QModelIndex lower = m_columns->index(qMax(m_rowAnchor, row), index.column());
    m_selection->select(QItemSelection(upper, lower), command | QItemSelectionModel::Rows);
}

bool TDBGridEh::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel over the frozen columns scrolls the grid.
    if (watched == m_frozen->viewport() && event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(verticalScrollBar(), event);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}
