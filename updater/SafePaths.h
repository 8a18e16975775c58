#pragma once
// Names and folders that come from a manifest reach the file system only through here: a name
// must be a plain file name, a destination a folder inside the program folder.
#include <QString>

namespace folioman::updater {

// True for a plain file name: not empty, not "." or "..", no "/" or "\", no control character.
bool isPlainFileName(const QString &name);

// The absolute folder that destination stands for below programFolder: "" and
// "ApplicationFolder" are the program folder itself; otherwise one or more plain names
// separated by "\" or "/" (a trailing separator allowed). Answers "" for anything else
// (absolute paths, "..", drive letters), which the caller refuses.
QString destinationFolder(const QString &programFolder, const QString &destination);

// The absolute target of name in destination, or "" when either is refused.
QString installTarget(const QString &programFolder, const QString &destination, const QString &name);

// The texts of the refusals (shown and logged).
QString refusedNameText(const QString &name);
QString refusedDestinationText(const QString &destination);

} // namespace folioman::updater
