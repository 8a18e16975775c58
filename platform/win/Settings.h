#pragma once
// Values that have a built-in default but may be set by the administrator in
// <state>/settings.ini (update addresses, initial passwords, keys, server options). No program
// writes that file.
#include <QString>

namespace folioman::win {

// The value of key in section of settings.ini, or def when the file or the key is missing.
QString ReadSetting(const QString &section, const QString &key, const QString &def);
int ReadSettingInt(const QString &section, const QString &key, int def);

} // namespace folioman::win
