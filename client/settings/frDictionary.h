#pragma once
// The dictionary page (数据字典): the pick lists of sdictionary edited in a grid. Each saved
// list is copied into the layout rows of its field, where the entry forms read it.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrDictionary; }

class QLabel;
class TDBGridEh;

namespace folioman::data { class TClientDataSet; }

namespace folioman::client {

class TfrDictionary : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrDictionary(QWidget *parent = nullptr);
    ~TfrDictionary() override;

    folioman::data::TClientDataSet *CDS;

private:
    // The form's own widgets; tests find them by objectName.
    TDBGridEh *DBGrid1;
    QLabel *StatusPanel1;
    QLabel *StatusPanel2;

    void CDSAfterPost();
    void CDSAfterDelete();

    std::unique_ptr<Ui::TfrDictionary> m_ui;
};

} // namespace folioman::client
