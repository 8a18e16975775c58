#pragma once
// Window messages between the kit's windows, kept under their numbers as Qt event types.
#include <QEvent>
#include <QtGlobal>

namespace folioman::kit {

enum KitMessageType : int {
    WM_KILLTIPS = 0x065E,
    WM_KILLFRAME = 0x0660,
    WM_THUMBDRAG = 0x32E1,
    WM_THUMBDROP = 0x32E2,
    WM_SKINCOMMAND = 0x8064,
    WM_SKINCLICK = 0x8065,
};

class KitMessage : public QEvent
{
public:
    KitMessage(int type, qintptr wParam = 0, qintptr lParam = 0)
        : QEvent(QEvent::Type(type)), m_wParam(wParam), m_lParam(lParam)
    {
    }
    qintptr wParam() const { return m_wParam; }
    qintptr lParam() const { return m_lParam; }

private:
    qintptr m_wParam;
    qintptr m_lParam;
};

} // namespace folioman::kit
