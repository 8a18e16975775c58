#pragma once
// The file types the viewer registers itself for: in the registry substitute, where the shell
// seam's "open" finds the program, and for the desktop as an application entry with the MIME
// defaults in the user's folders.
#include <QString>
#include <QStringList>

namespace folioman::viewer {

struct Association
{
    QString extension;   // without the dot
    QString description;
    QString mimeType;    // for the desktop
};

// The four types, in the order they are written.
const QList<Association> &viewerAssociations();

// Writes HKCR\.E = E_Auto_File, E_Auto_File = D, its DefaultIcon and its open command with the
// program path quoted. Throws folioman::Error when a key cannot be written.
void RegisterFileAssociation(const QString &extension, const QString &description,
                             const QString &programPath);

// The command the open verb is registered with: "<program>" "%1".
QString openCommandFor(const QString &programPath);

// The desktop entry's file name and its Exec line ("<program>" %f, quoted as desktop entries
// quote arguments).
QString desktopEntryName();
QString desktopExecLine(const QString &programPath);
// $XDG_DATA_HOME/applications/<entry> and $XDG_CONFIG_HOME/mimeapps.list.
QString desktopEntryPath();
QString mimeAppsPath();

// Every association above plus the desktop entry and the MIME defaults. Throws folioman::Error.
void RegisterAllAssociations(const QString &programPath);

} // namespace folioman::viewer
