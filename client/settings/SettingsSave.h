#pragma once
// Sending a settings page's change log: every page saves the same way and says a failure the
// same way.
#include <QString>

namespace folioman::data { class TClientDataSet; }

namespace folioman::client {

// Sends the change log of ds for table (key row_id) and merges it when the server applied all
// of it. A failure is told with a toast and leaves the log and its marks as they are. Answers
// whether the changes are saved; an empty log answers true without sending anything.
bool SendChangeLog(folioman::data::TClientDataSet &ds, const QString &table);

// The toast of a failed save: the server's text, or how many changes it refused.
inline const QString SaveFailedText = QStringLiteral("保存失败!");

} // namespace folioman::client
