#pragma once
// The navigation configuration page (分级导航): the category tables with the fields of their
// navigation tree, each opened for editing in the option panel. Its own rows are never sent:
// the sub-page writes dbtableinfo itself.
#include "TableListPage.h"

#include <memory>

namespace Ui { class TfrNavigateCnfg; }

namespace folioman::client {

class TfrNavigateCnfg : public TTableListPage
{
    Q_OBJECT
public:
    TfrNavigateCnfg(TfrOptions *options, QWidget *parent);
    ~TfrNavigateCnfg() override;

    void btEdit1Click();

private:
    // The form's own widgets; tests find them by objectName.
    folioman::kit::TPNGButton *btEdit1;

    std::unique_ptr<Ui::TfrNavigateCnfg> m_ui;
};

} // namespace folioman::client
