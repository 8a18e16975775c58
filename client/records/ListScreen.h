#pragma once
// The frame every record work list is built on: the navigation tree panel at the left (hidden
// until asked for, as wide as the group-width setting) and the content column right of it, in
// which the list puts its top band, grid and bottom band; and the small controls those lists
// share.
#include <QString>

class QLabel;
class TDBGridEh;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TPNGButton; }

namespace folioman::client {

struct ListScreen
{
    QWidget *PLeft = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *column = nullptr; // the content column's layout, no margins, no spacing
};

// Lays frame out as a list screen.
ListScreen BuildListScreen(QWidget *frame);

// A button of a list's bands.
folioman::kit::TPNGButton *ListButton(QWidget *parent, const QString &caption, const QString &hint = {});

// The red notice a list shows when a search found nothing; hidden at first.
QLabel *EmptyNotice(QWidget *parent, const QString &text);

// Runs sql into cds with its controls held back meanwhile, clears the grid's sort markers and
// shows notice when nothing was found. Server errors pass to the caller.
void LoadListPacket(folioman::data::TClientDataSet *cds, TDBGridEh *grid, QLabel *notice, const QString &sql);

} // namespace folioman::client
