#include "ServerProbe.h"

#include "Paths.h"
#include "Process.h"

#include <QFileInfo>

namespace folioman::tools {

bool serverRunning()
{
    const QString server = QStringLiteral("vaultkeeper");
    if (win::ShutdownWatchScopedToHome()) {
        // A state folder that is gone has no server left in it, and asking for its path would
        // make the folder again.
        const QString home = qEnvironmentVariable("FOLIOMAN_HOME");
        if (!home.isEmpty() && !QFileInfo::exists(home))
            return false;
        return !win::ProcessIdsOfHome(server, win::stateDir()).isEmpty();
    }
    return win::ProcessRunning(server);
}

} // namespace folioman::tools
