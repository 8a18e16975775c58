#pragma once
// The about page: a web address shown in the browser host. It gets no window.external: the
// page comes from outside the suite.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrAbout; }

namespace folioman::client {

class TLumWebBrowser;

class TfrAbout : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrAbout(QWidget *parent = nullptr);
    ~TfrAbout() override;

    // The address shown: the setting [Client] AboutUrl, a blank page without one.
    static QUrl aboutAddress();

private:
    // The form's own widgets; tests find them by objectName.
    TLumWebBrowser *LumWebBrowser1;

    std::unique_ptr<Ui::TfrAbout> m_ui;
};

} // namespace folioman::client
