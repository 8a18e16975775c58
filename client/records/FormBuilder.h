#pragma once
// The record entry forms' builder: labels and editors laid out at run time from the rows of
// dbugridinterface for the form's table. Stored layouts depend on the placement arithmetic
// exactly, including its two left-edge rules, so it lives in one place for every form.
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QFont;
class QWidget;

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TDataSource; }

namespace folioman::client {

struct LayoutRow
{
    QString gfield;
    QString gdescription;
    int dleft = 0;
    int dtop = 0;
    int dwidth = 0;
    int dheight = 0;
    int gReadOnly = 0;
    int dfstyle = 0;
    QString picklist;
};

// Rule A: a dleft of 0 starts a new line at the left margin, any other value steps from the
// previous editor. Rule B: a positive dleft steps, anything else starts a new line indented by
// its amount.
enum class LeftEdgeRule { A, B };

struct RowPlacement
{
    QRect editor;
    QRect label;
};

struct FormLayout
{
    QList<RowPlacement> rows;
    int bottom = 50; // the running top after the walk: the bottom edge of the last editor
};

// The layout query of a table under a rule (rule B also selects rows without a field).
QString LayoutQuery(const QString &table, LeftEdgeRule rule);

// The walk: the running top advances by the height of the row that follows (the last row's
// own height after it), the label stands 140..5 pixels left of its editor.
FormLayout PlaceLayoutRows(const QList<LayoutRow> &rows, LeftEdgeRule rule);

// A pick list's texts: ";" separates, so do blanks and control characters unless an item is
// in double quotes; a ";" at the very end adds an empty last item.
QStringList SplitPickList(const QString &text);

// The font of the forms built here, 宋体 at 15 pixels (a .ui font has no pixel size).
QFont RecordFormFont();

struct BuildOptions
{
    LeftEdgeRule rule = LeftEdgeRule::A;
    bool plainEditsOnly = false; // the detail view shows every field in a plain edit
};

// Builds the labels and editors of table's layout on form, bound through source to records,
// in dorder (which is also the tab order), and answers the layout's bottom. A row naming a
// field the records do not hold is skipped (an unbound row of rule B is kept unbound). Each
// editor is called by its field (gfield), its label "lb" + the field; an unbound row's editor
// "row<n>" and its label "lbrow<n>", n its 0-based place in the layout.
int BuildForm(QWidget *form, kit::TDataSource *source, data::TClientDataSet *records, const QString &table,
              const BuildOptions &options = {});

} // namespace folioman::client
