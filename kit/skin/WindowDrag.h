#pragma once
// Moving a window by pressing on its own surface and dragging. A press only arms the move; it
// starts once the pointer has travelled the platform's drag distance with the button held, so
// a click whose press and release arrive together never leaves the window following the
// pointer. The window system moves the window when it can; where it cannot (the offscreen
// platform, window managers without the move protocol) the window follows the pointer by itself.
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;
class QWindow;
class QMouseEvent;

namespace folioman::kit {

class WindowDrag : public QObject
{
public:
    // Asks the window system to move a window from the pointer; answers whether it took over.
    using SystemMove = bool (*)(QWindow *);

    // Watches the press, move and release of source and drags target (the window itself, or a
    // child control such as an overlay panel when moveChildInParent, which stays inside its
    // parent).
    WindowDrag(QWidget *source, QWidget *target, bool moveChildInParent = false);

    // Arms a drag of target from a left-button press; answers whether one was armed.
    bool begin(const QPoint &globalPos);
    // The pointer moved; leftHeld says whether the left button is still down. Starts the move
    // once the pointer has left the press by the drag distance, then follows it.
    void follow(const QPoint &globalPos, bool leftHeld = true);
    void end();
    // A press is armed or a move is under way.
    bool active() const { return m_armed || m_manual; }
    // The pointer went past the drag distance since the press: the press is no click.
    bool dragged() const { return m_dragged; }

    // Replaces the window system's move (tests stand in for a window manager with it); nullptr
    // restores the default.
    static void setSystemMove(SystemMove move);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    QPoint clamped(QPoint to) const;

    QPointer<QWidget> m_target;
    bool m_childInParent;
    bool m_armed = false;
    bool m_manual = false;
    bool m_dragged = false;
    QPoint m_pressGlobal;
    QPoint m_startPos;
};

} // namespace folioman::kit
