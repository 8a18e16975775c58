#pragma once
// Removing an installation: the installation folder comes from the uninstall key in the
// local-machine part of the registry, the files to remove from the installer's list setup.log
// in that folder. Only what the list names and what lies inside the folder is touched.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace folioman::tools {

// The key below HKEY_LOCAL_MACHINE and its value that holds the installation folder (ending
// with a separator).
inline constexpr char UninstallParentKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr char UninstallKeyName[] = "DCfolioman";
inline constexpr char InstallLocationValue[] = "InstallLocation";
inline constexpr char SetupLogName[] = "setup.log";
// The script that removes the listed folders once the uninstaller has ended.
inline constexpr char SetupScriptName[] = "setup.sh";

struct SetupLogEntry
{
    QString path;
    bool folder = false; // the line ends with a separator
};

// The lines of setup.log in their order; blank lines are dropped, line ends of either kind
// accepted.
QList<SetupLogEntry> parseSetupLog(const QByteArray &bytes);

// Whether the entry may be removed: an absolute path that lies inside root (a folder entry
// may be root itself) without a symbolic link anywhere on the way from root to it, the entry
// itself included. Removing through a link could reach outside the installation.
bool insideInstallation(const QString &root, const QString &path, bool folder);

// The script text that removes the folders (only when empty: files the list does not name
// stay, and with them their folders), the deepest first so that a folder is empty of its
// listed sub-folders when its turn comes; folders of the same depth keep their log order.
// The script removes itself first.
QString removalScript(const QStringList &folders);

// The word in single quotes for a POSIX shell.
QString shellQuoted(const QString &word);

struct UninstallOutcome
{
    enum Result {
        Refused,   // no key, no readable installation folder or no list: nothing changed
        FilesLeft, // listed files could not be removed: the key stays, no script started
        Done,      // files removed, key removed, script started
        StartFailed, // as Done, but the script could not be started
    };
    Result result = Refused;
    QString message;        // what to show; empty for Done
    QStringList removed;    // files removed
    QStringList remaining;  // listed files inside the folder that are still there
    QStringList leftAlone;  // lines outside the folder or behind a link
    QString scriptPath;
};

class Uninstaller
{
public:
    // Told the number of lines before the list is worked through, and once per line.
    std::function<void(int lines)> began;
    std::function<void()> stepped;
    // Removes one listed file; answers whether it went. QFile::remove unless set.
    std::function<bool(const QString &path)> removeFile;

    UninstallOutcome run();
};

} // namespace folioman::tools
