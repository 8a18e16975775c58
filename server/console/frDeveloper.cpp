#include "frDeveloper.h"
#include "ui_frDeveloper.h"

#include "PNGButton.h"
#include "frExecSQL.h"
#include "frSysLog.h"

#include <QApplication>

namespace folioman::console {
using namespace folioman::kit;

TfrDeveloper::TfrDeveloper(QWidget *parent) : TfrBase(parent), ui(std::make_unique<Ui::TfrDeveloper>())
{
    ui->setupUi(this);
    setSubFramePanel(ui->Panel0);
    connect(ui->PNGButton3, &TPNGButton::clicked, this, &TfrDeveloper::PNGButton3Click);
    connect(ui->PNGButton2, &TPNGButton::clicked, this, &TfrDeveloper::PNGButton2Click);
}

TfrDeveloper::~TfrDeveloper() = default;

template <typename Frame>
void TfrDeveloper::showTool()
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    if (!subFrame())
        showSubFrame(new Frame(ui->Panel0));
}

void TfrDeveloper::PNGButton3Click()
{
    showTool<TfrExecSQL>();
}

void TfrDeveloper::PNGButton2Click()
{
    showTool<TfrSysLog>();
}

} // namespace folioman::console
