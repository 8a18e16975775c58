#pragma once
// Window messages between the kit's windows. The suite-wide numbers and the event class live in
// platform/win; the kit adds the few messages that stay inside its own controls.
#include "Messages.h"

namespace folioman::kit {

using win::WM_KILLFRAME;
using win::WM_KILLTIPS;
using win::WM_SKINCOMMAND;
inline constexpr int WM_THUMBDRAG = 0x32E1; // track bar: the thumb was dragged (wParam = dx)
inline constexpr int WM_THUMBDROP = 0x32E2; // track bar: the thumb was dropped
inline constexpr int WM_SKINCLICK = 0x8065; // skinned window: a caption button was released

using KitMessage = win::TMessageEvent;

} // namespace folioman::kit
