#pragma once
// What the windows beneath a see-through control draw at its place: the parent's own
// painting and every sibling lower in the stacking order.
#include <QImage>
#include <QRect>

class QWidget;

namespace folioman::kit {

// The picture beneath rect (in control coordinates) of control.
QImage pictureBeneath(const QWidget *control, const QRect &rect);

} // namespace folioman::kit
