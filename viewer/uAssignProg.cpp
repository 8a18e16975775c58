#include "uAssignProg.h"

#include "Error.h"
#include "IniFile.h"
#include "Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace folioman::viewer {

const QList<Association> &viewerAssociations()
{
    static const QList<Association> list{
        {QStringLiteral("jpg"), QStringLiteral("jpg图像文件"), QStringLiteral("image/jpeg")},
        {QStringLiteral("tif"), QStringLiteral("TIF图像文件"), QStringLiteral("image/tiff")},
        {QStringLiteral("PNG"), QStringLiteral("PNG图像文件"), QStringLiteral("image/png")},
        {QStringLiteral("pdf"), QStringLiteral("PDF文件"), QStringLiteral("application/pdf")},
    };
    return list;
}

QString openCommandFor(const QString &programPath)
{
    // Quoted, so that a program folder with a blank still starts the viewer.
    return u'"' + programPath + QStringLiteral("\" \"%1\"");
}

void RegisterFileAssociation(const QString &extension, const QString &description,
                             const QString &programPath)
{
    const QString progId = extension + QStringLiteral("_Auto_File");
    const struct
    {
        QString key;
        QString value;
    } keys[] = {
        {QStringLiteral("\\.") + extension, progId},
        {u'\\' + progId, description},
        {u'\\' + progId + QStringLiteral("\\DefaultIcon"), programPath + QStringLiteral(",0")},
        {u'\\' + progId + QStringLiteral("\\shell\\open\\command"), openCommandFor(programPath)},
    };
    try {
        win::TRegistry reg;
        reg.setRootKey(win::RootKey::ClassesRoot);
        for (const auto &k : keys) {
            if (!reg.OpenKey(k.key, true))
                throw Error(QStringLiteral("无法创建注册表项 ") + k.key);
            reg.WriteString({}, k.value);
            reg.CloseKey();
        }
    } catch (const std::runtime_error &e) {
        throw Error(QStringLiteral("写注册表时出错: ") + QString::fromUtf8(e.what()));
    }
}

QString desktopEntryName()
{
    return QStringLiteral("folioman-parser.desktop");
}

QString desktopExecLine(const QString &programPath)
{
    // Inside a quoted argument of an Exec key, ", `, $ and \ are escaped with a backslash, and
    // a literal % is written %%.
    QString quoted;
    for (const QChar c : programPath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return u'"' + quoted + QStringLiteral("\" %f");
}

QString desktopEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications/") + desktopEntryName();
}

QString mimeAppsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/mimeapps.list");
}

namespace {

void writeDesktopEntry(const QString &programPath)
{
    QStringList mimeTypes;
    for (const Association &a : viewerAssociations())
        mimeTypes << a.mimeType;
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=档案阅读器\n"
                                        "Comment=此程序用以解释档案附件\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "NoDisplay=true\n"
                                        "MimeType=%2;\n")
                             .arg(desktopExecLine(programPath), mimeTypes.join(u';'));
    const QString path = desktopEntryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw Error(QStringLiteral("无法写入 ") + path);
}

void writeMimeDefaults()
{
    const QString path = mimeAppsPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        win::TIniFile list(path);
        for (const Association &a : viewerAssociations())
            list.WriteString(QStringLiteral("Default Applications"), a.mimeType, desktopEntryName());
    } catch (const std::runtime_error &e) {
        throw Error(QStringLiteral("无法写入 ") + path + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

void RegisterAllAssociations(const QString &programPath)
{
    for (const Association &a : viewerAssociations())
        RegisterFileAssociation(a.extension, a.description, programPath);
    writeDesktopEntry(programPath);
    writeMimeDefaults();
}

} // namespace folioman::viewer
