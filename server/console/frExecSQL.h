#pragma once
// The SQL console: a query shown in a grid, or a script run and logged.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrExecSQL; }
namespace folioman::data { class TClientDataSet; }
class QLabel;
class QPlainTextEdit;
class QSplitter;

namespace folioman::kit { class TPNGButton; }

class TDBGridEh;

namespace folioman::console {

class TfrExecSQL : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrExecSQL(QWidget *parent = nullptr);
    ~TfrExecSQL() override;

    QLabel *Label1;
    QPlainTextEdit *Memo1;
    QSplitter *Splitter1;
    folioman::kit::TPNGButton *PNGButton1; // 查询
    folioman::kit::TPNGButton *PNGButton2; // 运行
    folioman::kit::TPNGButton *PNGButton3; // 退出
    folioman::kit::TPNGButton *btClose;
    TDBGridEh *DBGrid1;
    folioman::data::TClientDataSet *MyQuery1;

    // The table whose rows the grid writes back ("" when the query's rows are read-only: they
    // must all come from one table that has a row_id).
    QString editedTable() const { return m_table; }

    void PNGButton1Click();
    void PNGButton2Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void writeBack();

    std::unique_ptr<Ui::TfrExecSQL> ui;
    QString m_table;
};

} // namespace folioman::console
