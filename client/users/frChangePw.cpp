#include "frChangePw.h"
#include "ui_frChangePw.h"

#include "Error.h"
#include "PNGButton.h"
#include "PasswordChange.h"
#include "fmShowTop.h"

#include <QLineEdit>

namespace folioman::client {
using namespace folioman::kit;

TfrChangePw::TfrChangePw(IClientData &data, int rowId, QWidget *parent)
    : QFrame(parent), m_ui(std::make_unique<Ui::TfrChangePw>()), m_data(data), m_rowId(rowId)
{
    m_ui->setupUi(this);
    Edit1 = m_ui->Edit1;
    Edit2 = m_ui->Edit2;
    Edit3 = m_ui->Edit3;
    PNGButton3 = m_ui->PNGButton3;
    PNGButton3->setCaption(QStringLiteral("确认"));
    connect(PNGButton3, &TPNGButton::clicked, this, &TfrChangePw::confirm);
}

TfrChangePw::~TfrChangePw() = default;

void TfrChangePw::confirm()
{
    CloseTips();
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    TPasswordChange r;
    try {
        r = TPasswordChange::run(m_data, m_rowId, Edit1->text(), Edit2->text(), Edit3->text());
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
        return;
    }
    ShowTips(r.message, 2500);
    if (r.field == TPasswordChange::OldPassword)
        Edit1->setFocus();
    else if (r.field == TPasswordChange::NewPassword)
        Edit2->setFocus();
    else if (r.field == TPasswordChange::Repeat)
        Edit3->setFocus();
}

} // namespace folioman::client
