#include "frBase.h"

#include "Colors.h"
#include "KitFont.h"
#include "KitMessage.h"
#include "WindowDrag.h"

#include <QCoreApplication>

namespace folioman::kit {

TfrBase::TfrBase(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, folioman::kit::toQColor(clCream));
    pal.setColor(QPalette::WindowText, folioman::kit::toQColor(0x2D2D2D));
    setPalette(pal);
    setFont(folioman::kit::pixelFont(QStringLiteral("Verdana"), 15));
    bindDrag(this);
}

void TfrBase::bindDrag(QWidget *w)
{
    new folioman::kit::WindowDrag(w, this);
}

void TfrBase::postKillFrame()
{
    if (HostFrame)
        QCoreApplication::postEvent(HostFrame, new folioman::kit::KitMessage(
                                                   folioman::kit::WM_KILLFRAME,
                                                   reinterpret_cast<qintptr>(this)));
}

} // namespace folioman::kit
