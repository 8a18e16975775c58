#pragma once
// Program-wide values of the viewer: its settings file, the window colour, the document types
// it shows and the tab caption a document path gives.
#include "Colors.h"

#include <QString>

namespace folioman::viewer {

using kit::TColor;

inline constexpr TColor DefaultViewerColor = 0x0020D6BF;
inline const QString SecSystem = QStringLiteral("系统");
inline const QString KeyColor = QStringLiteral("颜色");
inline const QString MainCaption = QStringLiteral("文档查看器");
inline const QString AppTitle = QStringLiteral("档案阅读器");
inline const QString CannotShow = QStringLiteral("无法显示此文件");
// The name the running viewer is found under by a later one.
inline const QString InstanceName = QStringLiteral("folioman-parser");

// parser.ini in the state folder.
QString settingsFile();
// 系统/颜色 of the settings file when the file exists and holds a colour, else the default.
TColor readSkinColor();

enum class DocumentKind { None, Picture, Pdf };
// What OpenDocument makes of a path: .pdf in any letter case, the picture extensions tif, jpg,
// png and bmp in any letter case, nothing else.
DocumentKind documentKind(const QString &path);

// The text after the last folder separator ("\" or "/"), else after the last ":", else the
// whole text, up to the first blank, "." or "?".
QString TabCaptionFromPath(const QString &path);

// Whether the process runs with raised rights (effective user root).
bool IsElevated();
// Whether this process was started through the elevation seam by another user.
bool StartedElevatedByUser();

} // namespace folioman::viewer
