#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace folioman::win {

QString programDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists (or in a plain library user): ask the kernel.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString stateDir()
{
    QString dir = qEnvironmentVariable("FOLIOMAN_HOME");
    if (dir.isEmpty())
        dir = programDir();
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    QDir().mkpath(dir);
    return dir;
}

QString runDir()
{
    const QString dir = stateDir() + QStringLiteral("/run");
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
}

QString statePath(const QString &relative)
{
    return QDir(stateDir()).filePath(relative);
}

QString programPath(const QString &relative)
{
    return QDir(programDir()).filePath(relative);
}

QString runFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'_';
        out += plain ? c : QChar(u'_');
    }
    return out;
}

} // namespace folioman::win
