#pragma once
// Finding a text in the grid's cells, and the grid's find dialog.
#include <QDialog>
#include <QModelIndex>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TDBGridEh;

namespace folioman::grid {

struct FindOptions
{
    QList<int> columns;        // model columns searched, in order
    bool matchCase = false;
    bool wholeCell = false;    // the cell's text must equal the search text
    bool forward = true;
};

// The next cell after `from` (in row order, then column order; backwards when not forward) whose
// display text holds `text`; the search wraps around once and answers an invalid index when
// nothing matches. An invalid `from` starts before the first (after the last) cell.
QModelIndex findCell(const QAbstractItemModel &model, const QString &text, const QModelIndex &from,
                     const FindOptions &options);

} // namespace folioman::grid

// The grid's find dialog: a search text, the column to search (or all), case, whole-cell and
// direction choices; "查找下一个" moves the grid's current cell to the next match.
class TDBGridEhFindDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TDBGridEhFindDlg(TDBGridEh *grid);
    void setSearchText(const QString &text);
    // Moves to the next match; false (and a note in the dialog) when there is none.
    bool findNext();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDBGridEh *m_grid;
    QLineEdit *edtText;
    QComboBox *cbColumn;
    QCheckBox *cbMatchCase;
    QCheckBox *cbWholeCell;
    QRadioButton *rbDown;
    QRadioButton *rbUp;
    QLabel *lbResult;
};
