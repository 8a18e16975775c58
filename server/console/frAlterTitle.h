#pragma once
// Renames a category.
#include "CategoryService.h"
#include "frBase.h"

#include <functional>
#include <memory>

namespace Ui { class TfrAlterTitle; }
class QLabel;
class TButtonEdit;
class TPNGButton;

class TfrAlterTitle : public TfrBase
{
    Q_OBJECT
public:
    TfrAlterTitle(const folioman::admin::CategoryEntry &category, QWidget *parent = nullptr);
    ~TfrAlterTitle() override;

    QLabel *Label1;
    TButtonEdit *edtDocTitle;
    TPNGButton *btClose;
    TPNGButton *btBack;
    std::function<void(const QString &name)> onRenamed;

    void edtDocTitleButtonClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<Ui::TfrAlterTitle> ui;
    folioman::admin::CategoryEntry m_category;
};
