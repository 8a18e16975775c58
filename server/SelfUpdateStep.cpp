#include "SelfUpdateStep.h"

#include "Error.h"
#include "SelfUpdate.h"
#include "UpdateSettings.h"
#include "VaultServer.h"

namespace folioman::server {

void InstallSelfUpdate(double programVersion)
{
    setSelfUpdate([programVersion] {
        try {
            return updater::RunSelfUpdate(updater::serverManifestUrl(), programVersion);
        } catch (const Error &e) {
            // The update was under way but cannot restart the program: say so and end.
            SessionMessageBox(e.text());
            return true;
        }
    });
}

} // namespace folioman::server
