#pragma once
// Fonts named the way the window programs name them (宋体, Tahoma, Verdana ...), mapped to
// families this machine has.
#include <QFont>
#include <QString>

namespace folioman::kit {

// The installed family that stands in for the given one; the family itself when installed.
QString substituteFamily(const QString &family);

// A font by family and character height in pixels (the "-16" of a font description).
QFont pixelFont(const QString &family, int pixelHeight, bool bold = false);

// A font by family and size in points.
QFont pointFont(const QString &family, int points, bool bold = false);

} // namespace folioman::kit
