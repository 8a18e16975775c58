#pragma once
// Window messages between the suite's windows, carried as posted Qt events. Each message keeps
// its number as the event type, so a receiver tests event->type() against the constants below
// and reads wParam and lParam from the TMessageEvent.
#include <QEvent>
#include <QObject>

namespace folioman::win {

inline constexpr int WM_KILLFRP = 0x465;     // report frame <-> preview form: close the preview
inline constexpr int WM_KILLTIPS = 0x65E;    // close a toast
inline constexpr int WM_KILLFRAME = 0x660;   // a sub-frame asks its owner to free it
inline constexpr int WM_REFRESHDB = 0x661;   // reload data shown in a window
inline constexpr int WM_SKINCOMMAND = 0x8064; // a caption or home-page button was pressed

class TMessageEvent : public QEvent
{
public:
    TMessageEvent(int msg, qintptr wParam = 0, qintptr lParam = 0)
        : QEvent(static_cast<QEvent::Type>(msg)), m_wParam(wParam), m_lParam(lParam)
    {
    }

    int msg() const { return static_cast<int>(type()); }
    qintptr wParam() const { return m_wParam; }
    qintptr lParam() const { return m_lParam; }

private:
    qintptr m_wParam;
    qintptr m_lParam;
};

// Queues the message for target; it is delivered from the event loop of target's thread.
// Answers false (and posts nothing) when target is null, as posting to no window fails.
bool PostMessage(QObject *target, int msg, qintptr wParam = 0, qintptr lParam = 0);

} // namespace folioman::win
