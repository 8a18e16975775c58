#include "ActnDBGrids.h"

#include "DBGridEh.h"
#include "Error.h"
#include "GridDataSource.h"
#include "GridDialogs.h"
#include "GridExport.h"
#include "GridPrint.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QWidget>

namespace folioman::kit {

using folioman::grid::ExportFormat;

TGridAction::TGridAction(QObject *parent) : QAction(parent)
{
    setShortcutContext(Qt::ApplicationShortcut);
    setProperty("category", QStringLiteral("DBGrid"));
    connect(this, &QAction::triggered, this, [this] {
        // No failure leaves the handler: it is shown the way the grid shows its errors.
        try {
            ExecuteTarget(focusedGrid());
        } catch (const folioman::Error &e) {
            folioman::grid::showError(m_control, e.text());
        }
    });
}

TDBGridEh *TGridAction::focusedGrid()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto *grid = qobject_cast<TDBGridEh *>(w))
            return grid;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

TDBGridEh *TGridAction::GetGrid(QObject *target) const
{
    if (TDBGridEh *grid = focusedGrid())
        return grid;
    return qobject_cast<TDBGridEh *>(target);
}

bool TGridAction::HandlesTarget(QObject *)
{
    TDBGridEh *grid = focusedGrid();
    setControl(grid);
    return grid && grid->isDataSetActive();
}

void TGridAction::UpdateTarget(TDBGridEh *grid)
{
    setEnabled(grid && enabledFor(*grid));
}

void TGridAction::ExecuteTarget(QObject *target)
{
    if (auto *grid = qobject_cast<TDBGridEh *>(target))
        setControl(grid);
    if (TDBGridEh *grid = GetGrid(target))
        execute(*grid);
}

void TGridAction::refresh()
{
    if (HandlesTarget(nullptr))
        UpdateTarget(Control());
    else
        setEnabled(false);
}

namespace {

bool editsAllowedOn(const TDBGridEh &grid)
{
    return !grid.ReadOnly() && !grid.CurrentColumnReadOnly();
}

bool has(const TDBGridEh &grid, TDBGridEh::EditAction a) { return grid.EditActionsSet().testFlag(a); }

} // namespace

bool TGridSelectClear::enabledFor(const TDBGridEh &grid) const
{
    return grid.SelectionType() != TGridSelectionType::None;
}

void TGridSelectClear::execute(TDBGridEh &grid) { grid.ClearSelection(); }

bool TGridSelectAll::enabledFor(const TDBGridEh &grid) const
{
    return grid.CanSelectAll() && grid.SelectionType() != TGridSelectionType::All && grid.MultiSelect()
           && has(grid, TDBGridEh::eaSelectAll);
}

void TGridSelectAll::execute(TDBGridEh &grid)
{
    if (has(grid, TDBGridEh::eaSelectAll))
        grid.SelectAll();
}

bool TGridSelectCut::enabledFor(const TDBGridEh &grid) const
{
    return grid.CanCut() && has(grid, TDBGridEh::eaCut) && grid.AllowEditing() && editsAllowedOn(grid);
}

void TGridSelectCut::execute(TDBGridEh &grid) { grid.CutSelection(); }

bool TGridSelectCopy::enabledFor(const TDBGridEh &grid) const
{
    return grid.CanCopy() && has(grid, TDBGridEh::eaCopy);
}

void TGridSelectCopy::execute(TDBGridEh &grid) { grid.CopySelection(); }

bool TGridSelectPaste::enabledFor(const TDBGridEh &grid) const
{
    return grid.CanPaste() && has(grid, TDBGridEh::eaPaste) && grid.AllowEditing();
}

void TGridSelectPaste::execute(TDBGridEh &grid)
{
    if (Control() && Control()->focusPolicy() != Qt::NoFocus && Control()->isVisible())
        Control()->setFocus();
    grid.PasteFromClipboard();
}

bool TGridSelectDelete::enabledFor(const TDBGridEh &grid) const
{
    return grid.CanDelete() && has(grid, TDBGridEh::eaDelete) && editsAllowedOn(grid);
}

void TGridSelectDelete::execute(TDBGridEh &grid) { grid.DeleteSelection(); }

bool TGridRowDelete::enabledFor(const TDBGridEh &grid) const
{
    const auto *ds = grid.dataSource();
    return grid.isDataSetActive() && ds->recordCount() > 0 && ds->canModify() && grid.AllowDelete()
           && has(grid, TDBGridEh::eaDelete) && editsAllowedOn(grid);
}

void TGridRowDelete::execute(TDBGridEh &grid)
{
    if (grid.dataSource())
        grid.DeleteCurrentRecord();
}

bool TGridFindDlg::enabledFor(const TDBGridEh &grid) const { return grid.isDataSetActive(); }

void TGridFindDlg::execute(TDBGridEh &grid) { grid.ShowFindDialog(QGuiApplication::clipboard()->text()); }

bool TGridPrnView::enabledFor(const TDBGridEh &grid) const { return grid.isDataSetActive(); }

void TGridPrnView::execute(TDBGridEh &grid) { folioman::grid::showPrintPreview(&grid); }

bool TGridSelectSave::enabledFor(const TDBGridEh &grid) const
{
    return grid.isDataSetActive() && grid.SelectionType() != TGridSelectionType::None;
}

void TGridSelectSave::execute(TDBGridEh &grid)
{
    const QStringList filters = folioman::grid::exportFilters();
    int filter = int(ExportFormat::Xlsx);
    const QString proposed = QStringLiteral("导出数据 ") + grid.Hint()
                             + QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    const QString chosen = folioman::grid::chooseSaveFile(&grid, QDir::homePath(), proposed, filters, &filter);
    if (chosen.isEmpty())
        return;
    if (filter < 0 || filter >= int(filters.size()))
        filter = int(ExportFormat::Xlsx);
    const auto format = ExportFormat(filter);
    grid.ExportSelection(format, folioman::grid::withFormatExtension(chosen, format));
}

bool TGridOptimizeWidth::enabledFor(const TDBGridEh &grid) const { return grid.isDataSetActive(); }

void TGridOptimizeWidth::execute(TDBGridEh &grid) { grid.OptimizeColumnWidths(); }

// --- the action list ---

namespace {

template <typename Action>
Action *make(TGridActions *owner, QList<TGridAction *> &all, const char *name, const QString &caption,
             const QString &hint, const QKeySequence &shortcut)
{
    auto *a = new Action(owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setText(caption);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    a->setShortcut(shortcut);
    a->setEnabled(false);
    all.append(a);
    return a;
}

} // namespace

TGridActions::TGridActions(QObject *parent) : QObject(parent)
{
    auto &all = m_actions;
    GridSelectClear1 = make<TGridSelectClear>(this, all, "GridSelectClear1", QStringLiteral("放弃选择  "),
                                              QStringLiteral("放弃选择"), QKeySequence(QStringLiteral("Ctrl+Q")));
    GridSelectAll1 = make<TGridSelectAll>(this, all, "GridSelectAll1", QStringLiteral("全部选择"),
                                          QStringLiteral("全部选择"), QKeySequence(QStringLiteral("Ctrl+A")));
    GridSelectCut1 = make<TGridSelectCut>(this, all, "GridSelectCut1", QStringLiteral("剪切选区"),
                                          QStringLiteral("剪切选区"), QKeySequence(QStringLiteral("Ctrl+X")));
    GridSelectCopy1 = make<TGridSelectCopy>(this, all, "GridSelectCopy1", QStringLiteral("复制选区"),
                                            QStringLiteral("复制选区"), QKeySequence(QStringLiteral("Ctrl+C")));
    GridSelectPaste1 = make<TGridSelectPaste>(this, all, "GridSelectPaste1", QStringLiteral("粘贴到光标处"),
                                              QStringLiteral("粘贴到光标开始处"), QKeySequence(QStringLiteral("Ctrl+V")));
    GridSelectDelete1 = make<TGridSelectDelete>(this, all, "GridSelectDelete1", QStringLiteral("删除选区"),
                                                QStringLiteral("删除选区"), QKeySequence(QStringLiteral("Ctrl+Del")));
    GridFindDlg1 = make<TGridFindDlg>(this, all, "GridFindDlg1", QStringLiteral("查找搜索"),
                                      QStringLiteral("显示查找搜索对话盒"), QKeySequence(QStringLiteral("Ctrl+F")));
    GridSelectSave1 = make<TGridSelectSave>(this, all, "GridSelectSave1", QStringLiteral("把选区另存为EXCELL文件"),
                                            QStringLiteral("把选区另存为文件"), QKeySequence(QStringLiteral("Ctrl+S")));
    GridPrnView1 = make<TGridPrnView>(this, all, "GridPrnView1", QStringLiteral("打印预览选区"),
                                      QStringLiteral("打印预览选区"), QKeySequence(QStringLiteral("Ctrl+P")));
    GridRowDelete1 = make<TGridRowDelete>(this, all, "GridRowDelete1", QStringLiteral("删除一行"),
                                          QStringLiteral("删除一行"), QKeySequence(QStringLiteral("Ctrl+D")));
    GridOptimizeWidth1 = make<TGridOptimizeWidth>(this, all, "GridOptimizeWidth1", QStringLiteral("自动调栅格宽度"),
                                                  QStringLiteral("自动调栅格宽度"), QKeySequence());
    connect(qApp, &QApplication::focusChanged, this, &TGridActions::refresh);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TGridActions::refresh);
    refresh();
}

void TGridActions::addTo(QWidget *window) const
{
    for (TGridAction *a : m_actions)
        window->addAction(a);
}

TGridAction *TGridActions::action(const QString &objectName) const
{
    for (TGridAction *a : m_actions)
        if (a->objectName() == objectName)
            return a;
    return nullptr;
}

void TGridActions::FillGridMenu(QMenu *menu, QAction *deleteRecords) const
{
    if (deleteRecords) {
        menu->addAction(deleteRecords);
        menu->addSeparator();
    }
    menu->addActions({GridSelectCut1, GridSelectCopy1, GridSelectDelete1, GridSelectAll1, GridSelectPaste1});
    menu->addSeparator();
    menu->addAction(GridFindDlg1);
    menu->addSeparator();
    menu->addAction(GridOptimizeWidth1);
    menu->addSeparator();
    menu->addActions({GridPrnView1, GridSelectSave1});
}

void TGridActions::refresh()
{
    watchGrid();
    for (TGridAction *a : m_actions)
        a->refresh();
}

void TGridActions::watchGrid()
{
    TDBGridEh *grid = TGridAction::focusedGrid();
    if (grid == m_watched)
        return;
    disconnect(m_watch);
    m_watched = grid;
    if (grid)
        m_watch = connect(grid, &TDBGridEh::stateChanged, this, &TGridActions::refresh);
}

} // namespace folioman::kit
