#include "UpdateSteps.h"

#include "IDownFile.h"
#include "ProgramVersion.h"
#include "UpdateSettings.h"
#include "UpdaterRoutines.h"
#include "Versions.h"

#include <algorithm>

namespace folioman::client {

UpdateAnswer RunUpdateSteps(double installedVersion)
{
    QString base = updater::clientUpdateBaseUrl();
    if (base.isEmpty())
        return UpdateAnswer{false, installedVersion};
    if (!base.endsWith(u'/'))
        base += u'/';
    updater::BootstrapUpdater(base + updater::LibraryManifestName);
    // The settings file may still name an older version than the program that runs.
    const double known = std::max(installedVersion, folioman::ProgramVersion);
    double version = known;
    const bool started = updater::InvokeUpdater(base + QStringLiteral("folioman.xml"), version);
    const bool changed = updater::isNewerVersion(version, known);
    return UpdateAnswer{started, changed ? version : installedVersion};
}

void InstallUpdateSteps()
{
    setUpdaterStep(RunUpdateSteps);
}

} // namespace folioman::client
