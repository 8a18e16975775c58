#include "ServerRoot.h"

#include "ProgramProbe.h"
#include "ProgramVersion.h"
#include "SelfUpdateStep.h"
#include "VaultShareConsole.h"

namespace folioman::server {

void ComposeServer()
{
    InstallSelfUpdate(folioman::ProgramVersion);
    folioman::console::installIntoVaultShare();
    folioman::kit::InstallProgramProbe();
}

} // namespace folioman::server
