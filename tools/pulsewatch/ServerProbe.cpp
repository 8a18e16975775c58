#include "ServerProbe.h"

#include "Paths.h"
#include "Process.h"

namespace folioman::tools {

bool serverRunning()
{
    const QString server = QStringLiteral("vaultkeeper");
    if (win::ShutdownWatchScopedToHome())
        return !win::ProcessIdsOfHome(server, win::stateDir()).isEmpty();
    return win::ProcessRunning(server);
}

} // namespace folioman::tools
