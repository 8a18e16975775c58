// vaultkeeper: the database server program. It runs once per machine, keeps the
// database, serves the data module to the archive clients and shows the administration window
// from its tray icon.
#include "ProgramVersion.h"
#include "SelfUpdateStep.h"
#include "TimeZone.h"
#include "Translations.h"
#include "VaultServer.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    folioman::win::pinLocalTimeZone(); // before any thread starts
    // Started for a client on a machine without a desktop, the server still serves: its
    // window and tray icon simply have nowhere to show.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    folioman::win::InstallQtTranslations();
    QApplication::setApplicationName(QStringLiteral("vaultkeeper"));
    // The window and the tray icon show the server's own picture.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vaultkeeper/vaultkeeper.png")));
    // The window only hides; the program ends through its menu or after its last client.
    QApplication::setQuitOnLastWindowClosed(false);

    folioman::server::InstallSelfUpdate(folioman::ProgramVersion);
    folioman::server::TVaultServer server;
    const int code = server.start(QApplication::arguments().mid(1));
    if (code >= 0)
        return code;
    return QApplication::exec();
}
