#pragma once
// Whether the desktop blends windows (a compositing manager runs, or the platform always
// composites). Without one a window's opacity is ignored and its see-through parts come out
// black, so windows meant to be see-through draw an opaque look of their own instead.
#include <optional>

class QWidget;

namespace folioman::kit {

bool desktopComposites();

// Tests stand in for a desktop with or without a compositing manager; nullopt asks the
// desktop again.
void setDesktopCompositesOverride(std::optional<bool> composites);

} // namespace folioman::kit
