#pragma once
// Renames a category.
#include "CategoryService.h"
#include "frBase.h"

#include <functional>
#include <memory>

namespace Ui { class TfrAlterTitle; }

namespace folioman::console {

class TfrAlterTitle : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    TfrAlterTitle(const folioman::admin::CategoryEntry &category, QWidget *parent = nullptr);
    ~TfrAlterTitle() override;

    std::function<void(const QString &name)> onRenamed;

    // The edit's button: stores a changed name and closes the frame.
    void edtDocTitleButtonClick();

private:
    std::unique_ptr<Ui::TfrAlterTitle> ui;
    folioman::admin::CategoryEntry m_category;
};

} // namespace folioman::console
