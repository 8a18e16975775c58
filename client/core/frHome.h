#pragma once
// The home page, module 1 of the main window: a welcome line with the system name, three large
// buttons that open the pre-archive, archive and search modules, and the provider line.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrHome; }

class QLabel;

namespace folioman::kit { class TGSeparator; class TPNGButton; }

namespace folioman::client {

class TfrHome : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrHome(QWidget *parent = nullptr);
    ~TfrHome() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The form's own widgets; tests find them by objectName.
    QLabel *Lwelcome;
    folioman::kit::TPNGButton *PNGButton1;
    folioman::kit::TPNGButton *PNGButton2;
    folioman::kit::TPNGButton *PNGButton3;
    folioman::kit::TPNGButton *PNGButton4;
    folioman::kit::TGSeparator *GSeparator1;
    QLabel *LNotes;
    QLabel *LCorp;

    void openModule(int id);

    std::unique_ptr<Ui::TfrHome> m_ui;
};

} // namespace folioman::client
