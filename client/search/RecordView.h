#pragma once
// The detail view the search frames open on a record ("详细" and the double-click action).
// OpenRecordDetail is the one place that decides which view that is: until the record detail
// view of the record lists is available to the search module, a read-only page that lists the
// current record's grid columns with their values.
#include "ArchiveNo.h"
#include "TableDesc.h"
#include "frBase.h"

class QFormLayout;
class QLabel;

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TPNGButton; }

namespace folioman::client {

class TfrRecordView : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    TfrRecordView(QWidget *owner, folioman::data::TClientDataSet *data, const TTableDesc &level,
                  const CaptionList &captions, QWidget *parent);

    // Caption and value text of every row shown, in grid order.
    QList<QPair<QString, QString>> Lines() const { return m_lines; }

private:
    // The form's own widgets; tests find them by objectName.
    QLabel *Label0;
    folioman::kit::TPNGButton *btBack;

    QList<QPair<QString, QString>> m_lines;
};

// Creates the detail view of data's current record in parent; owner frees it on WM_KILLFRAME.
QWidget *OpenRecordDetail(QWidget *owner, folioman::data::TClientDataSet *data, const TTableDesc &level,
                          const CaptionList &captions, QWidget *parent);

} // namespace folioman::client
