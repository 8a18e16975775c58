#pragma once
// The table configuration page (编辑配置): every archive table with its carried-over fields
// and its archive-number formula, each opened for editing in the option panel.
#include "TableListPage.h"

#include <memory>

namespace Ui { class TfrEditCnfg; }

namespace folioman::client {

class TfrEditCnfg : public TTableListPage
{
    Q_OBJECT
public:
    TfrEditCnfg(TfrOptions *options, QWidget *parent);
    ~TfrEditCnfg() override;

    void btEdit1Click();
    void btEdit2Click();

private:
    // The form's own widgets; tests find them by objectName.
    folioman::kit::TPNGButton *btEdit1; // carried-over fields
    folioman::kit::TPNGButton *btEdit2; // formula

    void CDSAfterPost();
    std::unique_ptr<Ui::TfrEditCnfg> m_ui;
};

} // namespace folioman::client
