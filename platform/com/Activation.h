#pragma once
// Where a local server is found and how it is started: the socket in <state>/run named after
// the ProgID, and the registry substitute's class entries
//   HKEY_CLASSES_ROOT\<ProgID>\CLSID                 @ = {clsid}
//   HKEY_CLASSES_ROOT\CLSID\{clsid}\LocalServer32    @ = absolute path of the server program
// which the server program writes with /regserver and removes with /unregserver.
#include <QString>
#include <QStringList>

namespace folioman::com {

// <state>/run/<ProgID made safe as a file name>.
QString serverSocketPath(const QString &progId);

// The CLSID registered for a ProgID; empty when none.
QString classIdOfProgId(const QString &progId);
// The LocalServer32 command of a CLSID; empty when none.
QString localServerOfClassId(const QString &clsid);

// A LocalServer32 command as program and arguments: a quoted path may be followed by
// arguments; an unquoted value that names an existing file is taken whole (paths with
// blanks), any other value is split at blanks.
QStringList splitServerCommand(const QString &command);

// Starts the registered server of a ProgID with -Embedding (detached: it outlives the
// client). Throws folioman::Error when the class is not registered or the program cannot be
// started.
void startLocalServer(const QString &progId);

// Writes the ProgID, CLSID and LocalServer32 entries (for /regserver).
void registerLocalServer(const QString &progId, const QString &clsid, const QString &serverPath,
                         const QString &description = {});
// Removes them again (for /unregserver); other values under the CLSID go with its key.
void unregisterLocalServer(const QString &progId, const QString &clsid);

} // namespace folioman::com
