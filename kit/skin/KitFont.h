#pragma once
// The kit uses the platform's font table (platform/win/Fonts.h) under its own names.
#include "Fonts.h"

namespace folioman::kit {

using folioman::win::pixelFont;
using folioman::win::pointFont;
using folioman::win::substituteFamily;

} // namespace folioman::kit
