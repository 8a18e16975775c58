#include "DBGridEh.h"

#include "ClientDataSet.h"
#include "DataSetModel.h"
#include "Error.h"
#include "GridDataSource.h"
#include "GridDialogs.h"
#include "GridExport.h"
#include "GridFind.h"
#include "GridModel.h"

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

class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(TDBGridEh *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const TColumnEh *col = m_grid->Columns().at(index.column());
        if (col->PickList().isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *box = new QComboBox(parent);
        box->setEditable(col->KeyList().isEmpty());
        box->addItems(col->PickList());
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
        const TCellParams params = m_grid->cellParams(index.row(), index.column());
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
        if (col->ButtonStyle() != TColumnButtonStyle::Ellipsis || index.row() != m_grid->currentRow())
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

TDBGridEh::TDBGridEh(QWidget *parent) : QTableView(parent), m_columns(new GridColumnModel(this))
{
    setHorizontalHeader(new GridHeader(this));
    setModel(m_columns);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGridEh::onSectionClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TDBGridEh::onSectionResized);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &TDBGridEh::onSectionMoved);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TDBGridEh::stateChanged);
    auto refresh = [this] {
        updateFloatingButton();
        Q_EMIT stateChanged();
    };
    connect(m_columns, &QAbstractItemModel::modelReset, this, refresh);
    connect(m_columns, &QAbstractItemModel::layoutChanged, this, refresh);
    connect(m_columns, &QAbstractItemModel::rowsRemoved, this, refresh);
    connect(m_columns, &QAbstractItemModel::rowsInserted, this, refresh);
    connect(m_columns, &QAbstractItemModel::rowsMoved, this, refresh);

    m_frozen = new QTableView(this);
    m_frozen->setHorizontalHeader(new GridHeader(m_frozen));
    m_frozen->setItemDelegate(itemDelegate());
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    m_frozen->hide();
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGridEh::onSectionClicked);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    setRowHeight(25);
}

TDBGridEh::~TDBGridEh()
{
    if (m_findDialog)
        delete m_findDialog.data();
    // The column model asks the grid for its columns: the views drop it before the grid's
    // members go, since the base class destructor still repaints headers on the way out.
    m_frozen->setModel(nullptr);
    setModel(nullptr);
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

// The frozen view is over the grid's model only while it shows columns: a view over the model
// keeps an entry per row in its vertical header, which a grid of a million rows would otherwise
// pay for twice.
void TDBGridEh::bindFrozenView(bool on)
{
    if (on == (m_frozen->model() == m_columns))
        return;
    QItemSelectionModel *own = m_frozen->selectionModel();
    m_frozen->setModel(on ? m_columns : nullptr);
    if (own && own->parent() == m_frozen)
        delete own; // the one the view made when it was given a model
    if (on) {
        own = m_frozen->selectionModel();
        m_frozen->setSelectionModel(selectionModel());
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
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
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

void TDBGridEh::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    updateFloatingButton();
}

void TDBGridEh::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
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
    const QModelIndex idx = indexAt(event->pos());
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
