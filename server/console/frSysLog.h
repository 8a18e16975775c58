#pragma once
// The login log, newest first, read 25 rows at a time as the grid scrolls.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrSysLog; }
namespace folioman::data { class TClientDataSet; class TDataSetProvider; }
class QMenu;

namespace folioman::kit { class TGridActions; }

class TDBGridEh;

namespace folioman::console {

class TfrSysLog : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrSysLog(QWidget *parent = nullptr);
    ~TfrSysLog() override;

    void reload();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitColumns();

    // The form's own widgets; tests find the grid by its objectName, DBGrid1.
    TDBGridEh *DBGrid1;
    QMenu *GridMenu;
    folioman::data::TClientDataSet *CDS;

    std::unique_ptr<Ui::TfrSysLog> ui;
    std::unique_ptr<folioman::data::TDataSetProvider> DSP;
    folioman::kit::TGridActions *m_actions;
};

} // namespace folioman::console
