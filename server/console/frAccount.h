#pragma once
// The administrator login of the console: account, password and "登 录".
#include "frBase.h"

#include <memory>

namespace Ui { class TfrAccount; }
class QLabel;
class TButtonEdit;
class TPNGButton;

class TfrAccount : public TfrBase
{
    Q_OBJECT
public:
    explicit TfrAccount(QWidget *parent = nullptr);
    ~TfrAccount() override;

    TButtonEdit *edtUser;
    TButtonEdit *editPW;
    TPNGButton *btLogin;
    QLabel *Label0;
    QLabel *Label1;

    void btLoginClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TfrAccount> ui;
};
