#pragma once
// The fields of one level's entity table: the layout grid over its dbugridinterface rows, and
// adding and removing columns.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrAlterTable; }
namespace folioman::data { class TClientDataSet; }
class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace folioman::kit { class TButtonEdit; class TPNGButton; class TTransPnl; }

class TDBGridEh;

namespace folioman::console {

class TfrAlterTable : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    TfrAlterTable(const QString &table, QWidget *parent = nullptr);
    ~TfrAlterTable() override;

    TDBGridEh *DBGrid1;
    folioman::data::TClientDataSet *CDS;
    folioman::kit::TPNGButton *PNGButton1; // 添加字段
    folioman::kit::TPNGButton *PNGButton2; // 保存
    folioman::kit::TPNGButton *PNGButton5; // 移去字段
    folioman::kit::TPNGButton *btClose;
    folioman::kit::TPNGButton *btBack;
    folioman::kit::TTransPnl *TransPnl1;
    QFrame *Panel0;
    folioman::kit::TButtonEdit *edtField;
    folioman::kit::TButtonEdit *edtTitle;
    folioman::kit::TButtonEdit *edtWidth;
    QListWidget *dblistBoxEx1; // 字符, 数值
    folioman::kit::TPNGButton *PNGButton3;    // 确定
    folioman::kit::TPNGButton *PNGButton4;    // 关闭
    QLabel *Label6;
    QFrame *Panel1;
    QLabel *Label5;
    QListWidget *dblistBoxEx2; // 手填, 日期, 可选项, 必选项
    QPlainTextEdit *DBMemo1;
    folioman::kit::TPNGButton *PNGButton6; // 确定
    folioman::kit::TPNGButton *PNGButton7; // 关闭

    const QString &table() const { return m_table; }

    void reload();
    void PNGButton1Click();
    void PNGButton2Click();
    void PNGButton3Click();
    void PNGButton5Click();
    void openInputType(); // the ellipsis of the 字段类型 column
    void PNGButton6Click();
    void PNGButton7Click();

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
