#pragma once
// The home page, module 1 of the main window: a welcome line with the system name, three large
// buttons that open the pre-archive, archive and search modules, and the provider line.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrHome; }

class QLabel;
class TGSeparator;
class TPNGButton;

class TfrHome : public TfrBase
{
    Q_OBJECT
public:
    explicit TfrHome(QWidget *parent = nullptr);
    ~TfrHome() override;

    QLabel *Lwelcome;
    TPNGButton *PNGButton1;
    TPNGButton *PNGButton2;
    TPNGButton *PNGButton3;
    TPNGButton *PNGButton4;
    TGSeparator *GSeparator1;
    QLabel *LNotes;
    QLabel *LCorp;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void openModule(int id);

    std::unique_ptr<Ui::TfrHome> m_ui;
};
