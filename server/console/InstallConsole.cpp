// Compiled into the vaultkeeper program itself (not into a library, whose unreferenced objects
// the linker would leave out), so that the console is in place before the window is created.
#include "VaultShareConsole.h"

namespace folioman::console {

namespace {
const bool g_consoleInstalled = (folioman::console::installIntoVaultShare(), true);
}

} // namespace folioman::console
