#pragma once
// The account editor shown in the user page's overlay: name, full name and the password twice.
#include "UserAccounts.h"
#include "frBase.h"

#include <memory>

namespace Ui { class TfrUserEdit; }
class QLabel;
class QLineEdit;

namespace folioman::kit { class TPNGButton; }

namespace folioman::client {

class TfrUserEdit : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrUserEdit(QWidget *parent = nullptr);
    ~TfrUserEdit() override;

    // Shows the account; a new one shows password, an existing one starts with both password
    // fields empty (its stored password is a hash and stays unless a new one is typed).
    void EditUser(const TUserAccount &account, bool isNew, const QString &password = QString());

    TUserAccount Account;     // the fields copied in by 确定
    bool IsNew = false;
    bool Modified = false;    // a key was typed in one of the edits
    QString Password() const; // the password typed ("" when none for an existing account)
    void focusAccount();      // the cursor into the first field

signals:
    // 确定 with fields that passed the checks; Account holds them.
    void accepted();

private:
    // The form's own widgets; tests find them by objectName.
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QLabel *Label1, *Label2, *Label3, *Label5;
    folioman::kit::TPNGButton *PNGButton1; // 确定
    folioman::kit::TPNGButton *btClose;

    void confirm();

    std::unique_ptr<Ui::TfrUserEdit> m_ui;
};

} // namespace folioman::client
