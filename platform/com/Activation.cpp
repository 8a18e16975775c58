#include "Activation.h"

#include "Error.h"
#include "Paths.h"
#include "Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace folioman::com {

using win::RootKey;
using win::TRegistry;

QString serverSocketPath(const QString &progId)
{
    return win::runDir() + u'/' + win::runFileName(progId);
}

namespace {

QString readDefault(const QString &key)
{
    TRegistry reg;
    reg.setRootKey(RootKey::ClassesRoot);
    if (!reg.OpenKeyReadOnly(key))
        return {};
    return reg.ReadString(QString()).trimmed();
}

} // namespace

QString classIdOfProgId(const QString &progId)
{
    return readDefault(progId + QStringLiteral("\\CLSID"));
}

QString localServerOfClassId(const QString &clsid)
{
    return readDefault(QStringLiteral("CLSID\\") + clsid + QStringLiteral("\\LocalServer32"));
}

QStringList splitServerCommand(const QString &command)
{
    const QString c = command.trimmed();
    if (c.startsWith(u'"')) {
        const qsizetype end = c.indexOf(u'"', 1);
        if (end < 0)
            return {c.mid(1)};
        QStringList parts{c.mid(1, end - 1)};
        parts += QProcess::splitCommand(c.mid(end + 1));
        return parts;
    }
    if (QFileInfo(c).isFile())
        return {c};
    return QProcess::splitCommand(c);
}

void startLocalServer(const QString &progId)
{
    const QString clsid = classIdOfProgId(progId);
    if (clsid.isEmpty())
        throw Error(QStringLiteral("类 %1 未注册").arg(progId));
    const QStringList command = splitServerCommand(localServerOfClassId(clsid));
    if (command.isEmpty() || command.first().isEmpty())
        throw Error(QStringLiteral("没有为 %1 注册服务器程序").arg(progId));
    QStringList args = command.mid(1);
    args.append(QStringLiteral("-Embedding"));
    // No shell: the registered path is run as it is, with the arguments as they are.
    if (!QProcess::startDetached(command.first(), args, QFileInfo(command.first()).absolutePath()))
        throw Error(QStringLiteral("无法启动服务器程序 %1").arg(command.first()));
}

void registerLocalServer(const QString &progId, const QString &clsid, const QString &serverPath,
                         const QString &description)
{
    TRegistry reg;
    reg.setRootKey(RootKey::ClassesRoot);
    const QString text = description.isEmpty() ? progId : description;
    reg.OpenKey(QStringLiteral("\\") + progId, true);
    reg.WriteString(QString(), text);
    reg.OpenKey(QStringLiteral("\\") + progId + QStringLiteral("\\CLSID"), true);
    reg.WriteString(QString(), clsid);
    reg.OpenKey(QStringLiteral("\\CLSID\\") + clsid, true);
    reg.WriteString(QString(), text);
    reg.OpenKey(QStringLiteral("\\CLSID\\") + clsid + QStringLiteral("\\ProgID"), true);
    reg.WriteString(QString(), progId);
    reg.OpenKey(QStringLiteral("\\CLSID\\") + clsid + QStringLiteral("\\LocalServer32"), true);
    reg.WriteString(QString(), QDir::cleanPath(QFileInfo(serverPath).absoluteFilePath()));
}

void unregisterLocalServer(const QString &progId, const QString &clsid)
{
    TRegistry reg;
    reg.setRootKey(RootKey::ClassesRoot);
    if (!clsid.isEmpty())
        reg.DeleteKey(QStringLiteral("\\CLSID\\") + clsid);
    reg.DeleteKey(QStringLiteral("\\") + progId);
}

} // namespace folioman::com
