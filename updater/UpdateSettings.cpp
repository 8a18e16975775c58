#include "UpdateSettings.h"

#include "Settings.h"

namespace folioman::updater {

QString clientUpdateBaseUrl()
{
    return win::ReadSetting(SettingsSection, BaseUrlKey, QString()).trimmed();
}

QString serverManifestUrl()
{
    return win::ReadSetting(SettingsSection, ServerManifestUrlKey, QString()).trimmed();
}

} // namespace folioman::updater
