#pragma once
// The administrator login of the console: account, password and "登 录".
#include "frBase.h"

#include <memory>

namespace Ui { class TfrAccount; }
class QLabel;

namespace folioman::kit { class TButtonEdit; class TPNGButton; }

namespace folioman::console {

class TfrAccount : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrAccount(QWidget *parent = nullptr);
    ~TfrAccount() override;

    // Puts the cursor in the account field.
    void focusUser();
    void btLoginClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TfrAccount> ui;
};

} // namespace folioman::console
