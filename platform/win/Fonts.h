#pragma once
// Fonts named the way the window programs name them (宋体, 黑体, 楷体, 仿宋, Tahoma, Verdana ...),
// mapped to families this machine has. One table for the whole suite: the kit's windows and
// the report engine's pages must agree on what a template's 宋体 looks like.
#include <QFont>
#include <QString>
#include <QStringList>

namespace folioman::win {

// Screen: the kit's windows. Print: report pages, which also end up in PDF files and need
// faces whose text survives there (see Fonts.cpp).
enum class FontUse { Screen, Print };

// The installed family that stands in for the given one; the family itself when installed.
QString substituteFamily(const QString &family, FontUse use = FontUse::Screen);

// The installed family first, then the faces that supply the characters it lacks.
QStringList fontFamilies(const QString &family, FontUse use = FontUse::Screen);

// A font by family and character height in pixels (the "-16" of a font description).
QFont pixelFont(const QString &family, int pixelHeight, bool bold = false);

// A font by family and size in points.
QFont pointFont(const QString &family, int points, bool bold = false);

} // namespace folioman::win
