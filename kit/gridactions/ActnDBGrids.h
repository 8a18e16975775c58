#pragma once
// The grid actions: select all, clear the selection, cut, copy, paste, delete the selection,
// delete the current record, find, print preview, export the selection, fit the columns.
// They follow the focused grid: an action is enabled only while a TDBGridEh has the focus and
// its own rule holds, so with the focus elsewhere their shortcuts reach the focused control.
#include <QAction>
#include <QMenu>
#include <QList>
#include <QPointer>

#include "DBGridEh.h"

namespace folioman::kit {

class TGridAction : public QAction
{
    Q_OBJECT
public:
    explicit TGridAction(QObject *parent = nullptr);

    // The grid last acted on; cleared when that grid is destroyed.
    TDBGridEh *Control() const { return m_control; }
    void setControl(TDBGridEh *grid) { m_control = grid; }

    // The grid that has the focus (or holds the focused widget), else the target as a grid.
    virtual TDBGridEh *GetGrid(QObject *target) const;
    // Follows the focused grid: true when one has the focus and its data set is open.
    bool HandlesTarget(QObject *target);
    // Enables the action by its rule for the grid.
    void UpdateTarget(TDBGridEh *grid);
    void ExecuteTarget(QObject *target);
    // HandlesTarget then UpdateTarget for the focused control.
    void refresh();

    static TDBGridEh *focusedGrid();

protected:
    virtual bool enabledFor(const TDBGridEh &grid) const = 0;
    virtual void execute(TDBGridEh &grid) = 0;

private:
    QPointer<TDBGridEh> m_control;
};

// The concrete actions add no data and no signals, only their rule and their effect.
#define FOLIOMAN_GRID_ACTION(Name)                                                                 \
    class Name : public TGridAction                                                                \
    {                                                                                              \
    public:                                                                                        \
        using TGridAction::TGridAction;                                                            \
                                                                                                   \
    protected:                                                                                     \
        bool enabledFor(const TDBGridEh &grid) const override;                                    \
        void execute(TDBGridEh &grid) override;                                                    \
    };

FOLIOMAN_GRID_ACTION(TGridSelectAll)
FOLIOMAN_GRID_ACTION(TGridSelectClear)
FOLIOMAN_GRID_ACTION(TGridSelectCut)
FOLIOMAN_GRID_ACTION(TGridSelectCopy)
FOLIOMAN_GRID_ACTION(TGridSelectPaste)
FOLIOMAN_GRID_ACTION(TGridSelectDelete)
FOLIOMAN_GRID_ACTION(TGridRowDelete)
FOLIOMAN_GRID_ACTION(TGridFindDlg)
FOLIOMAN_GRID_ACTION(TGridPrnView)
FOLIOMAN_GRID_ACTION(TGridSelectSave)
FOLIOMAN_GRID_ACTION(TGridOptimizeWidth)

#undef FOLIOMAN_GRID_ACTION

// One of each grid action as the data modules define them (category "DBGrid", object names
// GridSelectAll1 ...), kept up to date as the focus, the selection or the clipboard changes.
// Add them to a window with addTo so that their shortcuts work anywhere in it.
class TGridActions : public QObject
{
    Q_OBJECT
public:
    explicit TGridActions(QObject *parent = nullptr);

    void addTo(QWidget *window) const;
    QList<TGridAction *> actions() const { return m_actions; }
    TGridAction *action(const QString &objectName) const;
    void refresh();

    TGridSelectClear *GridSelectClear1;
    TGridSelectAll *GridSelectAll1;
    TGridSelectCut *GridSelectCut1;
    TGridSelectCopy *GridSelectCopy1;
    TGridSelectPaste *GridSelectPaste1;
    TGridSelectDelete *GridSelectDelete1;
    TGridFindDlg *GridFindDlg1;
    TGridSelectSave *GridSelectSave1;
    TGridPrnView *GridPrnView1;
    TGridRowDelete *GridRowDelete1;
    TGridOptimizeWidth *GridOptimizeWidth1;

    // The grid pop-up menu of the data modules: `deleteRecords` (the screen's own delete entry,
    // may be null), a separator, cut, copy, delete selection, select all, paste; find; fit
    // columns; print preview and export, the groups apart by separators.
    void FillGridMenu(QMenu *menu, QAction *deleteRecords) const;

private:
    void watchGrid();

    QList<TGridAction *> m_actions;
    QPointer<TDBGridEh> m_watched;
    QMetaObject::Connection m_watch;
};

} // namespace folioman::kit
