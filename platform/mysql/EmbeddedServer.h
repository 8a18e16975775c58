#pragma once
// The program's own database server: a private MariaDB server process (mariadbd) that this
// process starts on its data folder and stops again, reached only through a socket in the
// state folder's run/ (no network). It runs as a child of its own because the in-process
// server library does not recover its data after an unclean end that follows DDL, while the
// server program does; nothing outside this file and the connection factory knows the
// difference.
//
// The child never outlives this process: it is told to stop (SIGTERM, the clean way) when
// this process ends, however it ends, and a server left behind anyway (its pid file names it)
// is stopped at the next start before the data folder is used again.
#include <QString>
#include <QStringList>

#include <functional>

namespace folioman::mysql {

class Connection;

// The server's command-line options: the tuned values of the installation mapped to names that
// the server of this release accepts. programDir holds share/ and plugin/.
QStringList serverOptions(const QString &programDir, const QString &dataDir);
// The server's folder for temporary files: <folder above data>/run/dbtmp.
QString tmpDirFor(const QString &dataDir);
// The server's socket, pid file and log: <folder above data>/run/db/.
QString serverRunDirFor(const QString &dataDir);
// The only folder that SQL may read files from or write files to: <folder above data>/dbfiles.
QString fileDirFor(const QString &dataDir);

class EmbeddedServer
{
public:
    // Runs once, on a connection without a default database, after the system tables of an
    // empty data folder have been created: installs the application's own schema and content.
    using Installer = std::function<void(Connection &)>;

    // Starts the server on dataDir (created when missing). An empty data folder is bootstrapped
    // with the system tables and then handed to install; a folder that was bootstrapped before
    // is reused. Answers true when the folder was bootstrapped by this call. Throws Error with
    // the server's own reason and what to do when the server does not come up.
    static bool start(const QString &programDir, const QString &dataDir, const Installer &install = {});

    // The client library must be initialised once per process before the first connection.
    static void ensureClientLibrary();

    // Waits until every connection (to this server or an outside one) has been closed, then
    // stops the server the clean way and waits for it to end.
    static void stop();

    static bool isRunning();
    static QString dataDir();
    static QString socketPath();
    static QString logFile();
    // The server process, or -1.
    static qint64 processId();

    // Connections register themselves so that stop() can wait for them.
    static void connectionOpened();
    static void connectionClosed();
};

} // namespace folioman::mysql
