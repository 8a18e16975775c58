#pragma once

namespace folioman::console {

// Puts the administration console into the server program's window: the window's start frame
// becomes TfrLogin and its menu frame TfrMenu, and the window serves the frames as their
// host (its connection, confirmation overlay, tab strip and page area).

// Installs the frame factories of TfmVaultShare; call before the window is created.
void installIntoVaultShare();

} // namespace folioman::console
