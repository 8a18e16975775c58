#pragma once
// "数据库维护": clears the records of checked categories and system tables, or removes
// checked categories altogether.
#include "CategoryService.h"
#include "frBase.h"

#include <memory>

namespace Ui { class TfrService; }
class QLabel;
class QListWidget;
class TPNGButton;

class TfrService : public TfrBase
{
    Q_OBJECT
public:
    explicit TfrService(QWidget *parent = nullptr);
    ~TfrService() override;

    QListWidget *ListBox1;
    TPNGButton *btDelete; // 清空已选档案
    TPNGButton *btRemove; // 移去已选档案
    QLabel *Label1;

    const QList<folioman::admin::CategoryEntry> &entries() const { return m_entries; }
    void setChecked(int index, bool checked);

    void btDeleteClick();
    void btRemoveClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillList();
    QList<folioman::admin::CategoryEntry> checkedEntries() const;

    std::unique_ptr<Ui::TfrService> ui;
    QList<folioman::admin::CategoryEntry> m_entries;
};
