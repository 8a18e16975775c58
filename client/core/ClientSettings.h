#pragma once
// The client settings file (<state>/folioman.ini): every section and key the client reads or
// writes. Section 系统: 附件 (attachment root), 当前版本, 颜色 (skin colour text), 分组宽, 宽度,
// 高度, 双击选项, 记住, 帐号, 密码 (kept empty: passwords live in the keyring). Section 附件:
// 关联字段. Section 帐号: one key per remembered account.
#include <QString>

namespace folioman::win { class TIniFile; }

namespace folioman::client {

inline const QString SecSystem = QStringLiteral("系统");
inline const QString SecAttach = QStringLiteral("附件");
inline const QString SecAccounts = QStringLiteral("帐号");

// Reads the settings of an existing file into the program-wide values, or, on a first run,
// writes the keys of a new file and keeps the built-in values for this run. Answers whether
// the file existed.
bool LoadSettingsFile();

// The keys a new settings file starts with (also written by the logon when it finds none).
void WriteFirstRunKeys(folioman::win::TIniFile &ini, bool withLayout);

// An attachment root with a trailing separator.
QString WithTrailingSeparator(const QString &path);

} // namespace folioman::client
