#pragma once
// The embedded database server. It is process-wide: the library can be brought up once per
// process, so start() is idempotent for the same data folder and stop() is final.
#include <QString>
#include <QStringList>

#include <functional>

namespace folioman::mysql {

class Connection;

// The server's options: the tuned values of the installation mapped to names that the
// embedded server of this release accepts. programDir holds share/ and plugin/.
QStringList serverOptions(const QString &programDir, const QString &dataDir);
// The server's folder for temporary files: <folder above data>/run/dbtmp.
QString tmpDirFor(const QString &dataDir);

class EmbeddedServer
{
public:
    // Runs once, on a connection without a default database, after the system tables of an
    // empty data folder have been created: installs the application's own schema and content.
    using Installer = std::function<void(Connection &)>;

    // Starts the server on dataDir (created when missing). An empty data folder is bootstrapped
    // with the system tables and then handed to install; a folder that was bootstrapped before
    // is reused. Answers true when the folder was bootstrapped by this call. Throws Error.
    static bool start(const QString &programDir, const QString &dataDir, const Installer &install = {});

    // The server library also carries the client calls for an outside server, but it must be
    // initialised first; with an outside server it comes up on scratchDir with no tables.
    static void ensureClientLibrary(const QString &programDir, const QString &scratchDir);

    // Waits until every connection (embedded or outside) has been closed, then ends the
    // library. Final for this process.
    static void stop();

    static bool isRunning();
    static QString dataDir();

    // Connections register themselves so that stop() can wait for them.
    static void connectionOpened();
    static void connectionClosed();
};

} // namespace folioman::mysql
