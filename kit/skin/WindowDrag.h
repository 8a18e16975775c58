#pragma once
// Moving a window by pressing on its own surface. The window system moves it when it can;
// where it cannot (the offscreen platform, window managers without the move protocol) the
// window follows the pointer by itself.
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;
class QMouseEvent;

namespace folioman::kit {

class WindowDrag : public QObject
{
public:
    // Watches the press, move and release of source and drags target (the window itself, or a
    // child control such as an overlay panel when moveChildInParent).
    WindowDrag(QWidget *source, QWidget *target, bool moveChildInParent = false);

    // Starts a drag of target from a left-button press on source; answers whether it started.
    bool begin(const QPoint &globalPos);
    void follow(const QPoint &globalPos);
    void end();
    bool active() const { return m_manual; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_target;
    bool m_childInParent;
    bool m_manual = false;
    QPoint m_pressGlobal;
    QPoint m_startPos;
};

} // namespace folioman::kit
