#pragma once
// The server program's self-update step of a plain start, installed by its main.
namespace folioman::server {

// Installs the step: the manifest address is the setting [Update] ServerManifestUrl (nothing
// happens without it), compared with programVersion, the version this program was built as.
void InstallSelfUpdate(double programVersion);

} // namespace folioman::server
