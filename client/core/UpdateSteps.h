#pragma once
// The client's update steps of the start-up (and of 检查升级 in the settings module, which
// calls RunUpdater): fetch the updater library when it is missing, then let it look for a
// newer client.
#include "Startup.h"

namespace folioman::client {

// The step itself: the addresses come from the setting [Update] BaseUrl (nothing happens
// without it); installedVersion is compared with the newer of itself and the program's own
// version. The answer keeps installedVersion unless an update was installed.
UpdateAnswer RunUpdateSteps(double installedVersion);

// Installs RunUpdateSteps as the start-up's updater step.
void InstallUpdateSteps();

} // namespace folioman::client
