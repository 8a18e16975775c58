#pragma once
// The install step: copies the suite's programs and libraries from the program folder into an
// installation folder and writes what the uninstaller goes by, the file list setup.log in that
// folder and the uninstall key in the local-machine part of the registry.
#include <QString>
#include <QStringList>

namespace folioman::tools {

// The programs that make up an installation; those present in the program folder are copied.
QStringList installedPrograms();

// The folders of the program folder copied whole: the database functions and the embedded
// server's shared data.
QStringList installedFolders();

struct InstallResult
{
    bool ok = false;
    QString error;
    QStringList files; // installed files, setup.log last
};

// Installs from source (a program folder) into target, an absolute folder that is created
// when missing. The registry written is the one the installed programs will read: that of
// FOLIOMAN_HOME when it is set, else that of target.
InstallResult install(const QString &source, const QString &target);

} // namespace folioman::tools
