#include "frAbout.h"
#include "ui_frAbout.h"

#include "Dialogs.h"
#include "LumWebBrowser.h"
#include "Settings.h"

#include <QUrl>

namespace folioman::client {
using namespace folioman::kit;

TfrAbout::TfrAbout(QWidget *parent) : TfrBase(parent), m_ui(std::make_unique<Ui::TfrAbout>())
{
    m_ui->setupUi(this);
    LumWebBrowser1 = m_ui->LumWebBrowser1;

    LumWebBrowser1->OnStatusTextChange = [this](const QString &) { LumWebBrowser1->setFocus(); };
    LumWebBrowser1->OnTranslateAccelerator = [](int key, Qt::KeyboardModifiers) {
        return key == Qt::Key_F5; // the about page is not reloaded
    };
    LumWebBrowser1->OnShowMessage = [this](TLumWebBrowser::MessageKind kind, const QString &text) {
        const bool confirm = kind == TLumWebBrowser::MessageKind::Confirm;
        const auto answer = folioman::win::ShowMessageBox(
            LumWebBrowser1, confirm ? QMessageBox::Question : QMessageBox::Information, QStringLiteral("确认"), text,
            confirm ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
        return answer == QMessageBox::Ok;
    };
    LumWebBrowser1->setUrl(aboutAddress());
}

TfrAbout::~TfrAbout() = default;

QUrl TfrAbout::aboutAddress()
{
    const QString address = folioman::win::ReadSetting(QStringLiteral("Client"), QStringLiteral("AboutUrl"), QString());
    return address.isEmpty() ? QUrl(QStringLiteral("about:blank")) : QUrl::fromUserInput(address);
}

} // namespace folioman::client
