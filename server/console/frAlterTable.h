#pragma once
// The fields of one level's entity table: the layout grid over its dbugridinterface rows, and
// adding and removing columns.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrAlterTable; }
namespace folioman::data { class TClientDataSet; }

namespace folioman::console {

class TfrAlterTable : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    TfrAlterTable(const QString &table, QWidget *parent = nullptr);
    ~TfrAlterTable() override;

    folioman::data::TClientDataSet *CDS;

    const QString &table() const { return m_table; }

    void reload();
    void PNGButton1Click(); // 添加字段
    void PNGButton2Click(); // 保存
    void PNGButton3Click(); // 确定 of the new field
    void PNGButton5Click(); // 移去字段
    void openInputType(); // the ellipsis of the 字段类型 column
    void PNGButton6Click(); // 确定 of the input type
    void PNGButton7Click(); // its close button

    // The texts and colours of the grid's key columns.
    static QString keyText(const QString &field, const QVariant &value);
    static int keyColor(const QString &field, const QVariant &value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool save(); // false when some change failed (they stay pending)
    void hideAddPanel();
    void showPickList();

    std::unique_ptr<Ui::TfrAlterTable> ui;
    QString m_table;
};

} // namespace folioman::console
