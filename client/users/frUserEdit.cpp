#include "frUserEdit.h"
#include "ui_frUserEdit.h"

#include "PNGButton.h"
#include "fmShowTop.h"

#include <QLineEdit>

namespace folioman::client {
using namespace folioman::kit;

TfrUserEdit::TfrUserEdit(QWidget *parent) : TfrBase(parent), m_ui(std::make_unique<Ui::TfrUserEdit>())
{
    m_ui->setupUi(this);
    Label1 = m_ui->Label1;
    Label2 = m_ui->Label2;
    Label3 = m_ui->Label3;
    Label5 = m_ui->Label5;
    Edit1 = m_ui->Edit1;
    Edit2 = m_ui->Edit2;
    Edit3 = m_ui->Edit3;
    Edit4 = m_ui->Edit4;
    PNGButton1 = m_ui->PNGButton1;
    btClose = m_ui->btClose;
    PNGButton1->setCaption(QStringLiteral("确定"));
    btClose->setCaption(QStringLiteral("×"));
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        connect(e, &QLineEdit::textEdited, this, [this] { Modified = true; });
    connect(PNGButton1, &TPNGButton::clicked, this, &TfrUserEdit::confirm);
    connect(btClose, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(Label3), static_cast<QWidget *>(Label5)})
        bindDrag(w);
}

TfrUserEdit::~TfrUserEdit() = default;

void TfrUserEdit::EditUser(const TUserAccount &account, bool isNew, const QString &password)
{
    Account = account;
    IsNew = isNew;
    Edit1->setText(account.user_name);
    Edit2->setText(account.user_oper);
    Edit3->setText(isNew ? password : QString());
    Edit4->setText(isNew ? password : QString());
    Modified = false;
    Edit1->setFocus();
}

void TfrUserEdit::focusAccount()
{
    Edit1->setFocus();
}

QString TfrUserEdit::Password() const
{
    return Edit3->text();
}

void TfrUserEdit::confirm()
{
    const TUserEditCheck c = TUserEditCheck::check(Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text(), !IsNew);
    if (!c.ok()) {
        if (!c.message.isEmpty())
            ShowTips(c.message, c.time);
        QLineEdit *field = c.field == TUserEditCheck::Name       ? Edit1
                           : c.field == TUserEditCheck::Oper     ? Edit2
                           : c.field == TUserEditCheck::Password ? Edit3
                                                                 : Edit4;
        field->setFocus();
        return;
    }
    Account.user_name = Edit1->text().trimmed();
    Account.user_oper = Edit2->text().trimmed();
    emit accepted();
}

} // namespace folioman::client
