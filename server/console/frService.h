#pragma once
// "数据库维护": clears the records of checked categories and system tables, or removes
// checked categories altogether.
#include "CategoryService.h"
#include "frBase.h"

#include <memory>

namespace Ui { class TfrService; }

namespace folioman::console {

class TfrService : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrService(QWidget *parent = nullptr);
    ~TfrService() override;

    const QList<folioman::admin::CategoryEntry> &entries() const { return m_entries; }
    void setChecked(int index, bool checked);

    void btDeleteClick(); // 清空已选档案
    void btRemoveClick(); // 移去已选档案

private:
    void fillList();
    QList<folioman::admin::CategoryEntry> checkedEntries() const;

    std::unique_ptr<Ui::TfrService> ui;
    QList<folioman::admin::CategoryEntry> m_entries;
};

} // namespace folioman::console
