#include "VaultServer.h"

#include "Activation.h"
#include "DM.h"
#include "Database.h"
#include "Dialogs.h"
#include "Error.h"
#include "Registry.h"
#include "RpcServer.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "fmVaultShare.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace folioman::server {
using namespace folioman::kit;

namespace {

SelfUpdate g_selfUpdate;

// SIGTERM (a logout or a shutdown of the desktop), SIGINT (Ctrl+C) and SIGHUP (the terminal went
// away) end the program as its menu does: the handler only notes the signal on a pipe, and the
// event loop then takes the one safe way out, so that the database is stopped the clean way.
int g_exitSignalPipe[2] = {-1, -1};

void noteExitSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_exitSignalPipe[1], &byte, 1);
    errno = saved;
}

QString classKey()
{
    return QStringLiteral("CLSID\\") + QString::fromLatin1(DmClassId);
}

bool isSwitch(const QString &arg, const char *name)
{
    return arg.size() > 1 && (arg.at(0) == QLatin1Char('/') || arg.at(0) == QLatin1Char('-'))
        && arg.mid(1).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

void registerDataModule(const QString &program)
{
    com::registerLocalServer(QString::fromLatin1(DmProgId), QString::fromLatin1(DmClassId), program,
                             QString::fromLatin1(DmDescription));
    win::TRegistry reg;
    reg.setRootKey(win::RootKey::ClassesRoot);
    if (reg.OpenKey(classKey(), true)) {
        reg.WriteString(QStringLiteral("Sockets"), QStringLiteral("1"));
        reg.WriteString(QStringLiteral("Web"), QStringLiteral("1"));
    }
}

void unregisterDataModule()
{
    win::TRegistry reg;
    reg.setRootKey(win::RootKey::ClassesRoot);
    if (reg.OpenKey(classKey(), false)) {
        reg.DeleteValue(QStringLiteral("Sockets"));
        reg.DeleteValue(QStringLiteral("Web"));
    }
    com::unregisterLocalServer(QString::fromLatin1(DmProgId), QString::fromLatin1(DmClassId));
}

void SessionMessageBox(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
    bool ok = false;
    const int seconds = win::ReadSetting(QStringLiteral("Server"), QStringLiteral("SessionMessageSeconds"),
                                         QStringLiteral("5000"))
                            .toInt(&ok);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    timeout.start(ok && seconds > 0 ? seconds * 1000 : 5000 * 1000);
    win::ShowMessageBox(nullptr, QMessageBox::Information, QStringLiteral("服务器"), text);
}

void setSelfUpdate(SelfUpdate update)
{
    g_selfUpdate = std::move(update);
}

TVaultServer::TVaultServer() = default;

void TVaultServer::watchExitSignals()
{
    if (g_exitSignalPipe[0] < 0 && ::pipe2(g_exitSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("vaultkeeper: signals cannot be watched: %s", std::strerror(errno));
        return;
    }
    auto *notifier = new QSocketNotifier(g_exitSignalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(g_exitSignalPipe[0], bytes, sizeof bytes) > 0) {
        }
        shutdown();
    });
    struct sigaction action = {};
    action.sa_handler = noteExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

TVaultServer::~TVaultServer()
{
    shutdown();
}

int TVaultServer::start(const QStringList &arguments)
{
    m_guard = std::make_unique<win::SingleInstance>(QString::fromLatin1(InstanceMutex));
    if (!m_guard->tryBecomeFirst()) {
        m_guard.reset();
        SessionMessageBox(QStringLiteral("已启动了"));
        return 0;
    }

    watchExitSignals();
    const QString first = arguments.value(0);
    // The class is registered at every start, except when it is being removed.
    if (isSwitch(first, "unregserver")) {
        unregisterDataModule();
        return 0;
    }
    registerDataModule(QCoreApplication::applicationFilePath());
    if (isSwitch(first, "regserver"))
        return 0;

    if (arguments.isEmpty()) {
        if (g_selfUpdate && g_selfUpdate())
            return 0;
        m_window = std::make_unique<TfmVaultShare>();
        m_window->show();
        m_window->ShowTrayIcon(14000);
    } else if (first == QLatin1String("-Embedding")) {
        m_embedding = true;
        QApplication::setApplicationDisplayName(QStringLiteral("Vault服务器"));
        m_window = std::make_unique<TfmVaultShare>();
        m_window->ShowTrayIcon(2000);
    } else {
        return 0; // nothing to do: no window exists
    }
    connect(m_window.get(), &TfmVaultShare::exitRequested, this, &TVaultServer::shutdown, Qt::QueuedConnection);

    // Clients are taken once the database runs: each gets its own object on its own thread.
    // Without a database every call of every client answers why.
    const QString databaseError = m_window->databaseError();
    m_rpc = std::make_unique<com::RpcServer>(QString::fromLatin1(DmProgId), [databaseError] {
        if (!databaseError.isEmpty())
            throw Error(databaseError);
        return std::unique_ptr<QObject>(new TDM);
    });
    try {
        m_rpc->listen();
    } catch (const Error &e) {
        SessionMessageBox(e.text());
        shutdown();
        return 1;
    }
    if (m_embedding) {
        connect(m_rpc.get(), &com::RpcServer::lastObjectReleased, this, &TVaultServer::shutdown,
                Qt::QueuedConnection);
        QPointer<com::RpcServer> rpc = m_rpc.get();
        int grace = firstClientGraceMs;
        if (grace < 0) {
            bool ok = false;
            grace = win::ReadSetting(QStringLiteral("Server"), QStringLiteral("FirstClientGraceSeconds"),
                                     QStringLiteral("60"))
                        .toInt(&ok)
                * 1000;
            if (!ok || grace <= 0)
                grace = 60000;
        }
        QTimer::singleShot(grace, this, [this, rpc] {
            if (rpc && rpc->objectsCreated() == 0)
                shutdown();
        });
    }
    return -1;
}

void TVaultServer::shutdown()
{
    if (m_ending)
        return;
    m_ending = true;
    m_rpc.reset(); // every client object ends on its own thread, writing its log row
    if (m_window)
        m_window->CloseConnection();
    try {
        db::stopDatabase();
    } catch (const Error &e) {
        qWarning("vaultkeeper: %s", e.what());
    }
    m_window.reset(); // starts the shutdown watcher
    m_guard.reset();
    QCoreApplication::quit();
}

} // namespace folioman::server
