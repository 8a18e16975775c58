#pragma once
// The looks the kit's controls choose between, known to the meta-object system so that a .ui
// file names them ("folioman::kit::pbsImageAbove") and a property browser lists them.
#include <QObject>

namespace folioman::kit {
Q_NAMESPACE

enum TPNGButtonLayout { pbsImageAbove, pbsImageBelow, pbsImageLeft, pbsImageRight, pbsImageBg };
Q_ENUM_NS(TPNGButtonLayout)
enum TPNGButtonStyle { pbsDefault, pbsFlat, pbsNoFrame };
Q_ENUM_NS(TPNGButtonStyle)
enum TBevelEdge { beLeft = 0x1, beTop = 0x2, beRight = 0x4, beBottom = 0x8 };
Q_ENUM_NS(TBevelEdge)
enum TItemStyle { isButton, isText };
Q_ENUM_NS(TItemStyle)

} // namespace folioman::kit
