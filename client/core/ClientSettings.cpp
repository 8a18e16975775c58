#include "ClientSettings.h"

#include "ClientGlobals.h"
#include "IniFile.h"
#include "Paths.h"

#include <QFileInfo>

namespace folioman::client {
using namespace folioman::kit;

QString WithTrailingSeparator(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path;
    return path + QLatin1Char('/');
}

static QString defaultAttachRoot()
{
    return folioman::win::statePath(QStringLiteral("attachment/"));
}

void WriteFirstRunKeys(folioman::win::TIniFile &ini, bool withLayout)
{
    ini.WriteString(SecSystem, QStringLiteral("帐号"), QStringLiteral("admin"));
    ini.WriteString(SecSystem, QStringLiteral("密码"), QString());
    ini.WriteFloat(SecSystem, QStringLiteral("当前版本"), 0);
    if (!withLayout)
        return;
    ini.WriteString(SecSystem, QStringLiteral("附件"), defaultAttachRoot());
    ini.WriteInteger(SecSystem, QStringLiteral("宽度"), 960);
    ini.WriteInteger(SecSystem, QStringLiteral("高度"), 720);
    ini.WriteInteger(SecSystem, QStringLiteral("分组宽"), 200);
}

bool LoadSettingsFile()
{
    TClientGlobals &g = Globals();
    folioman::win::TIniFile ini(g.SettingsFile);
    if (!QFileInfo::exists(g.SettingsFile)) {
        // A first run keeps the built-in values (group width 230, no link field) until the
        // file is read on the next start.
        WriteFirstRunKeys(ini, true);
        return false;
    }
    g.AttachRoot = WithTrailingSeparator(
        ini.ReadString(SecSystem, QStringLiteral("附件"), defaultAttachRoot()));
    g.CurrentVersion = ini.ReadFloat(SecSystem, QStringLiteral("当前版本"), 0);
    g.SkinColor = SkinColorFromText(
        ini.ReadString(SecSystem, QStringLiteral("颜色"), QStringLiteral("$004BDAA7")));
    g.LinkField = ini.ReadString(SecAttach, QStringLiteral("关联字段"), QStringLiteral("DocNo"));
    g.GroupWidth = ini.ReadInteger(SecSystem, QStringLiteral("分组宽"), 200);
    g.MainWidth = ini.ReadInteger(SecSystem, QStringLiteral("宽度"), 960);
    g.MainHeight = ini.ReadInteger(SecSystem, QStringLiteral("高度"), 720);
    g.DblClickOption = ini.ReadInteger(SecSystem, QStringLiteral("双击选项"), 0);
    return true;
}

} // namespace folioman::client
