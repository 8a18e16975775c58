#include "SafePaths.h"

#include <QDir>
#include <QStringList>

namespace folioman::updater {

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

QString destinationFolder(const QString &programFolder, const QString &destination)
{
    const QString root = QDir::cleanPath(QDir(programFolder).absolutePath());
    if (destination.isEmpty() || destination == QLatin1String("ApplicationFolder"))
        return root;
    QString relative = destination;
    relative.replace(u'\\', u'/');
    if (relative.startsWith(u'/') || relative.contains(u':'))
        return {};
    while (relative.endsWith(u'/'))
        relative.chop(1);
    const QStringList parts = relative.split(u'/');
    for (const QString &part : parts) {
        if (!isPlainFileName(part))
            return {};
    }
    const QString folder = QDir::cleanPath(root + u'/' + relative);
    if (!folder.startsWith(root + u'/'))
        return {};
    return folder;
}

QString installTarget(const QString &programFolder, const QString &destination, const QString &name)
{
    if (!isPlainFileName(name))
        return {};
    const QString folder = destinationFolder(programFolder, destination);
    if (folder.isEmpty())
        return {};
    return folder + u'/' + name;
}

QString refusedNameText(const QString &name)
{
    return QStringLiteral("升级信息中的文件名不是单纯的文件名,已拒绝: %1").arg(name);
}

QString refusedDestinationText(const QString &destination)
{
    return QStringLiteral("升级信息中的目标文件夹不在程序文件夹内,已拒绝: %1").arg(destination);
}

} // namespace folioman::updater
