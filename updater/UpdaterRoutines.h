#pragma once
// The program's side of the updater library: make sure the library is there (fetching it,
// checked against the signed library manifest, when it is missing) and ask it for an update.
// Both are silent when something fails: the program then starts without an update.
#include <QString>

namespace folioman::updater {

// When the updater library is missing from the program folder: warns "缺少动态库文件，必须下载",
// fetches the signed library manifest at manifestUrl, downloads the library from the folder of
// that manifest, checks it against the manifest's digest, loads it and lets it install what
// the manifest lists. Always answers false.
bool BootstrapUpdater(const QString &manifestUrl);

// Lets the updater library check manifestUrl against version. Answers true when it started a
// restart (the caller ends now); version becomes the version installed after the call.
bool InvokeUpdater(const QString &manifestUrl, double &version);

} // namespace folioman::updater
