#pragma once
// Renames a category.
#include "CategoryService.h"
#include "frBase.h"

#include <functional>
#include <memory>

namespace Ui { class TfrAlterTitle; }
class QLabel;

namespace folioman::kit { class TButtonEdit; class TPNGButton; }

namespace folioman::console {

class TfrAlterTitle : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    TfrAlterTitle(const folioman::admin::CategoryEntry &category, QWidget *parent = nullptr);
    ~TfrAlterTitle() override;

    QLabel *Label1;
    folioman::kit::TButtonEdit *edtDocTitle;
    folioman::kit::TPNGButton *btClose;
    folioman::kit::TPNGButton *btBack;
    std::function<void(const QString &name)> onRenamed;

    void edtDocTitleButtonClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<Ui::TfrAlterTitle> ui;
    folioman::admin::CategoryEntry m_category;
};

} // namespace folioman::console
