#pragma once
// Mouse events delivered straight to a widget, with the buttons held as given. Header only:
// the widget tests include it, the others need not link the widget module.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

inline void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
inline void pressAt(QWidget *w, QPoint p) { sendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
inline void releaseAt(QWidget *w, QPoint p) { sendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
inline void dragTo(QWidget *w, QPoint p) { sendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
inline void hoverAt(QWidget *w, QPoint p) { sendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
inline void clickAt(QWidget *w, QPoint p)
{
    pressAt(w, p);
    releaseAt(w, p);
}
// Presses at p and drags by delta. The screen positions are taken at the press, where the
// mouse really is, so they stay right while the drag moves the widget's window under it.
inline void dragBy(QWidget *w, QPoint p, QPoint delta)
{
    const QPoint g = w->mapToGlobal(p);
    const auto send = [w](QEvent::Type type, QPoint pos, QPoint global, Qt::MouseButton button,
                          Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(pos), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    };
    send(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, p + delta, g + delta, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, p + delta, g + delta, Qt::LeftButton, Qt::NoButton);
}
