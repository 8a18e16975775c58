#include "frDeveloper.h"
#include "ui_frDeveloper.h"

#include "KitMessage.h"
#include "PNGButton.h"
#include "frExecSQL.h"
#include "frSysLog.h"

#include <QApplication>

namespace folioman::console {
using namespace folioman::kit;

TfrDeveloper::TfrDeveloper(QWidget *parent) : TfrBase(parent), ui(std::make_unique<Ui::TfrDeveloper>())
{
    ui->setupUi(this);
    PNGButton3 = ui->PNGButton3;
    PNGButton2 = ui->PNGButton2;
    Panel0 = ui->Panel0;
    PNGButton3->setCaption(QStringLiteral("运行SQL语句"));
    PNGButton2->setCaption(QStringLiteral("系统日志"));
    connect(PNGButton3, &TPNGButton::clicked, this, &TfrDeveloper::PNGButton3Click);
    connect(PNGButton2, &TPNGButton::clicked, this, &TfrDeveloper::PNGButton2Click);
}

TfrDeveloper::~TfrDeveloper() = default;

template <typename Frame>
void TfrDeveloper::showSubFrame()
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    if (!m_sub) {
        auto *frame = new Frame(Panel0);
        frame->HostFrame = this;
        frame->setGeometry(Panel0->rect());
        m_sub = frame;
    }
    m_sub->show();
    m_sub->raise();
    Panel0->raise();
    Panel0->show();
}

void TfrDeveloper::PNGButton3Click()
{
    showSubFrame<TfrExecSQL>();
}

void TfrDeveloper::PNGButton2Click()
{
    showSubFrame<TfrSysLog>();
}

bool TfrDeveloper::event(QEvent *event)
{
    if (int(event->type()) == folioman::kit::WM_KILLFRAME) {
        Panel0->lower();
        Panel0->hide();
        delete m_sub;
        return true;
    }
    return TfrBase::event(event);
}

void TfrDeveloper::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    Panel0->setGeometry(rect());
    if (m_sub)
        m_sub->setGeometry(Panel0->rect());
}

} // namespace folioman::console
