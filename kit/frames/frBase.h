#pragma once
// The base of most work screens: a cream frame that fills its parent, drags its window when
// pressed on its own surface and asks its creator to close it with WM_KILLFRAME.
#include <QFrame>
#include <QPointer>

namespace folioman::kit {

class TfrBase : public QFrame
{
    Q_OBJECT
public:
    explicit TfrBase(QWidget *parent = nullptr);

    // The frame or form that created this frame; it frees the frame on WM_KILLFRAME.
    QPointer<QWidget> HostFrame;

    // Pressing the left button on w (the frame, its labels, its boxes) moves the window.
    void bindDrag(QWidget *w);
    // Posts WM_KILLFRAME with this frame as wParam to HostFrame.
    void postKillFrame();
};

} // namespace folioman::kit
