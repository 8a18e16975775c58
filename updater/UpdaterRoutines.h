#pragma once
// The program's side of the updater library: make sure the library is there and is the one the
// maker signed (the signed library manifest names its digest), and ask it for an update. The
// library is never loaded before its digest has matched that manifest in this run. Both are
// silent when something fails: the program then starts without an update.
#include <QString>

namespace folioman::updater {

// Fetches the signed library manifest at manifestUrl and checks the updater library of the
// program folder against it. When the library is missing (after the warning
// "缺少动态库文件，必须下载") or differs, downloads it from the folder of that manifest, checks
// it, loads it and lets it install what the manifest lists. Always answers false.
bool BootstrapUpdater(const QString &manifestUrl);

// Lets the updater library check manifestUrl against version, once the library has matched the
// signed library manifest (the one beside manifestUrl, unless BootstrapUpdater checked it). Answers true when it started a
// restart (the caller ends now); version becomes the version installed after the call.
bool InvokeUpdater(const QString &manifestUrl, double &version);

} // namespace folioman::updater
