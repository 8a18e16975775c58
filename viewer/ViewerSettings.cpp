#include "ViewerSettings.h"

#include "IniFile.h"
#include "Paths.h"

#include <QFileInfo>

#include <unistd.h>

namespace folioman::viewer {

QString settingsFile()
{
    return win::statePath(QStringLiteral("parser.ini"));
}

TColor readSkinColor()
{
    const QString file = settingsFile();
    if (!QFileInfo::exists(file))
        return DefaultViewerColor;
    const win::TIniFile ini(file);
    const QString text = ini.ReadString(SecSystem, KeyColor, kit::colorText(DefaultViewerColor));
    // A damaged value must not keep the viewer from starting.
    return kit::parseColorText(text).value_or(DefaultViewerColor);
}

DocumentKind documentKind(const QString &path)
{
    if (path.isEmpty())
        return DocumentKind::None;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return DocumentKind::Pdf;
    static const QStringList pictures{QStringLiteral("tif"), QStringLiteral("jpg"),
                                      QStringLiteral("png"), QStringLiteral("bmp")};
    return pictures.contains(suffix) ? DocumentKind::Picture : DocumentKind::None;
}

QString TabCaptionFromPath(const QString &path)
{
    qsizetype start = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    if (start < 0)
        start = path.lastIndexOf(u':');
    const QString name = path.mid(start + 1);
    qsizetype end = 0;
    while (end < name.size() && name[end] != u' ' && name[end] != u'.' && name[end] != u'?')
        ++end;
    return name.left(end);
}

bool IsElevated()
{
    return geteuid() == 0;
}

bool StartedElevatedByUser()
{
    return IsElevated() && (qEnvironmentVariableIsSet("PKEXEC_UID") || qEnvironmentVariableIsSet("SUDO_UID"));
}

} // namespace folioman::viewer
