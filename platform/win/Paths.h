#pragma once
// The folders of an installation: the program folder (where the executables are) and the
// state folder (FOLIOMAN_HOME when set, else the program folder).
#include <QString>

namespace folioman::win {

// Folder of the running executable, without a trailing separator.
QString programDir();

// FOLIOMAN_HOME when set and not empty, else programDir(); created when missing.
QString stateDir();

// <state>/run, created with mode 0700 (sockets and locks live here).
QString runDir();

// A path below the state folder.
QString statePath(const QString &relative);

// A path below the program folder.
QString programPath(const QString &relative);

// A mutex or pipe name turned into a file name that is safe inside runDir().
QString runFileName(const QString &name);

} // namespace folioman::win
