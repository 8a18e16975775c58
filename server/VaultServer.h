#pragma once
// The body of the server program: the single-instance guard, the command line, the class
// registration, the data module's RPC server beside the main window, and the end of the
// program in its one safe order.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
namespace folioman::com { class RpcServer; }
namespace folioman::win { class SingleInstance; }

namespace folioman::server {

class TfmVaultShare;

inline constexpr const char *InstanceMutex = "Global\\DCOM";

// Writes the class entries of the data module into the registry substitute (ProgID, CLSID,
// LocalServer32 = program, and "Sockets" and "Web" under the class key) or removes them.
void registerDataModule(const QString &program);
void unregisterDataModule();

// A message box captioned "服务器" that closes itself after the time of the setting
// [Server] SessionMessageSeconds (5000 s by default). The text also goes to stderr, where a
// starter without a desktop sees it.
void SessionMessageBox(const QString &text);

// The self-update run before the window of a plain start; true means the program is to end
// so that the update can replace it. The program installs it (InstallSelfUpdate).
using SelfUpdate = std::function<bool()>;
void setSelfUpdate(SelfUpdate update);

class TVaultServer : public QObject
{
    Q_OBJECT
public:
    TVaultServer();
    ~TVaultServer() override;

    // Handles the command line (arguments without the program); answers the exit code when the
    // program is to end at once, or -1 when the event loop is to run.
    int start(const QStringList &arguments);

    bool startedForClients() const { return m_embedding; }
    TfmVaultShare *window() const { return m_window.get(); }
    com::RpcServer *rpcServer() const { return m_rpc.get(); }

    // Ends every client object (each writes its log row), waits for their threads, stops the
    // database, lets the window go (which starts the shutdown watcher) and then releases the
    // single-instance guard; quits the event loop.
    void shutdown();

    // How long a server started for clients waits for its first client: the setting
    // [Server] FirstClientGraceSeconds, 60 by default.
    int firstClientGraceMs = -1;

private:
    // SIGTERM, SIGINT and SIGHUP take the way of shutdown() from the event loop.
    void watchExitSignals();

    std::unique_ptr<win::SingleInstance> m_guard;
    std::unique_ptr<TfmVaultShare> m_window;
    std::unique_ptr<com::RpcServer> m_rpc;
    bool m_embedding = false;
    bool m_ending = false;
};

} // namespace folioman::server
