#pragma once
// Loading a record work list's rows: what the record lists and the storeroom lists do alike.
#include <QString>

class QLabel;
class TDBGridEh;

namespace folioman::data { class TClientDataSet; }

namespace folioman::client {

// Runs sql into cds with its controls held back meanwhile, clears the grid's sort markers and
// shows notice when nothing was found. Server errors pass to the caller.
void LoadListPacket(folioman::data::TClientDataSet *cds, TDBGridEh *grid, QLabel *notice, const QString &sql);

} // namespace folioman::client
