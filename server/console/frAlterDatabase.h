#pragma once
// "档案类目管理": the category list; a chosen category opens its levels, the button opens
// the creation frame, both in the overlay panel.
#include "CategoryService.h"
#include "frBase.h"

#include <memory>

namespace Ui { class TfrAlterDatabase; }

namespace folioman::console {

class TfrAlterDatabase : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrAlterDatabase(QWidget *parent = nullptr);
    ~TfrAlterDatabase() override;

    const QList<folioman::admin::CategoryEntry> &entries() const { return m_entries; }

    void loadList();
    void ListBox1Change(int index);
    void PNGButton1Click(); // 增加档案类目
    // A renamed category: its entry and item take the new name.
    void renamed(qint32 rowId, const QString &name);

protected:
    void subFrameClosed() override;

private:
    std::unique_ptr<Ui::TfrAlterDatabase> ui;
    QList<folioman::admin::CategoryEntry> m_entries;
};

} // namespace folioman::console
