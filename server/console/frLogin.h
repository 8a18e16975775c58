#pragma once
// The console's start frame: one button that opens the administrator login.
#include "frAccount.h"
#include "frBase.h"

#include <QPointer>
#include <memory>

namespace Ui { class TfrLogin; }

namespace folioman::console {

class TfrLogin : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrLogin(QWidget *parent = nullptr);
    ~TfrLogin() override;

    TfrAccount *account() const { return m_account; }

    // 登录后台: shows the login form over the page.
    void PNGButton0Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<Ui::TfrLogin> ui;
    QPointer<TfrAccount> m_account;
};

} // namespace folioman::console
