#include "Settings.h"

#include "IniFile.h"
#include "Paths.h"

namespace folioman::win {

QString ReadSetting(const QString &section, const QString &key, const QString &def)
{
    const TIniFile ini(statePath(QStringLiteral("settings.ini")));
    return ini.ReadString(section, key, def);
}

int ReadSettingInt(const QString &section, const QString &key, int def)
{
    const TIniFile ini(statePath(QStringLiteral("settings.ini")));
    return ini.ReadInteger(section, key, def);
}

} // namespace folioman::win
