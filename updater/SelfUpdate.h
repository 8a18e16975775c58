#pragma once
// The server program's self-update: when its signed manifest names a newer version, every
// listed file is fetched and checked against the manifest's digest, and the restart script
// swaps them in after the program has ended and starts it again.
#include <QString>

namespace folioman::updater {

// True when the program must end now because the restart script will replace and restart it.
// Files are replaced only by the script; nothing is touched when any file fails to arrive or
// to match. Throws folioman::Error "重启时出错" when the script cannot be started.
bool RunSelfUpdate(const QString &manifestUrl, double currentVersion);

// The text after the last "/" (else after the last ":", else from the second character), up
// to the first blank or "?".
QString UrlFileName(const QString &text);

} // namespace folioman::updater
