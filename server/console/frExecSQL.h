#pragma once
// The SQL console: a query shown in a grid, or a script run and logged.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrExecSQL; }
namespace folioman::data { class TClientDataSet; }

namespace folioman::console {

class TfrExecSQL : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrExecSQL(QWidget *parent = nullptr);
    ~TfrExecSQL() override;

    folioman::data::TClientDataSet *MyQuery1;

    // The table whose rows the grid writes back ("" when the query's rows are read-only: they
    // must all come from one table that has a row_id).
    QString editedTable() const { return m_table; }

    void PNGButton1Click(); // 查询
    void PNGButton2Click(); // 运行

private:
    void writeBack();

    std::unique_ptr<Ui::TfrExecSQL> ui;
    QString m_table;
};

} // namespace folioman::console
