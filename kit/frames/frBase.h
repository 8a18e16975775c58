#pragma once
// The base of most work screens: a cream frame that fills its parent, drags its window when
// pressed on its own surface and asks its creator to close it with WM_KILLFRAME. A frame may
// host one sub-frame at a time in a panel laid over it: the panel fills the frame, the
// sub-frame fills the panel, and the sub-frame's WM_KILLFRAME takes it away again.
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

    // Keeps button (a child, usually the frame's close button) at the top right corner on every
    // resize: left = width - its width - 1, top = -2, above its siblings.
    void pinToTopRight(QWidget *button);

    // The hosted sub-frame, null while none is shown.
    QWidget *subFrame() const { return m_sub; }

protected:
    // The panel sub-frames are shown in; hidden until one is.
    void setSubFramePanel(QWidget *panel);
    // Shows frame, a child of the panel, as the sub-frame: it closes itself through this frame.
    void showSubFrame(TfrBase *frame);
    // After a sub-frame's WM_KILLFRAME took it away.
    virtual void subFrameClosed() {}

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePinned();

    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_sub;
    QPointer<QWidget> m_pinned;
};

} // namespace folioman::kit
