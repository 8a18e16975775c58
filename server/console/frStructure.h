#pragma once
// The levels of one category: rename it, or open a level's fields.
#include "CategoryService.h"
#include "frBase.h"

#include <memory>

namespace Ui { class TfrStructure; }
class QFrame;
class QLabel;

namespace folioman::kit { class TLiBox; class TPNGButton; }

namespace folioman::console {

class TfrStructure : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    TfrStructure(const folioman::admin::CategoryEntry &category, QWidget *parent = nullptr);
    ~TfrStructure() override;

    folioman::admin::CategoryEntry &category() { return m_category; }
    const QList<folioman::admin::CategoryEntry> &levels() const { return m_levels; }

    void loadLevels();
    void PNGButton2Click();
    void LiBox1Change(int index);

private:
    std::unique_ptr<Ui::TfrStructure> ui;
    folioman::admin::CategoryEntry m_category;
    QList<folioman::admin::CategoryEntry> m_levels;
};

} // namespace folioman::console
