#include "Startup.h"

#include "Activation.h"
#include "ClientGlobals.h"
#include "ClientSettings.h"
#include "Dialogs.h"
#include "Error.h"
#include "IniFile.h"
#include "SingleInstance.h"
#include "Translations.h"
#include "cDM.h"
#include "fmLogon.h"
#include "fmMain.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>

namespace folioman::client {
using namespace folioman::kit;

namespace {

UpdaterStep g_updater;
folioman::win::SingleInstance *g_instance = nullptr;

// A later start asks the first one to show itself; without a main window yet nothing moves.
void raiseMainWindow()
{
    TfmMain *main = fmMain;
    if (!main || (main->isActiveWindow() && !main->isMinimized()))
        return;
    if (main->isMinimized())
        main->showNormal();
    main->raise();
    main->activateWindow();
}

} // namespace

folioman::win::SingleInstance *instanceGuard()
{
    return g_instance;
}

UpdateAnswer RunUpdater(double currentVersion)
{
    if (g_updater)
        return g_updater(currentVersion);
    return UpdateAnswer{false, currentVersion};
}

void setUpdaterStep(UpdaterStep step)
{
    g_updater = std::move(step);
}

bool PrepareClient()
{
    if (folioman::com::classIdOfProgId(ServerProgId).isEmpty()) {
        folioman::win::ShowMessageBox(nullptr, QMessageBox::Warning, ApplicationTitle, NotRegisteredText);
        return false;
    }
    if (!g_instance) {
        auto *instance = new folioman::win::SingleInstance(InstanceName, qApp);
        if (!instance->tryBecomeFirst()) {
            instance->handOverRaise();
            delete instance;
            return false;
        }
        QObject::connect(instance, &folioman::win::SingleInstance::raiseRequested, raiseMainWindow);
        g_instance = instance;
    }
    QApplication::setApplicationDisplayName(ApplicationTitle);
    QApplication::setApplicationName(QStringLiteral("folioman"));
    SetRunFormats();
    SetBuiltInSettings();
    LoadSettingsFile();
    DeriveSkinColors();
    const UpdateAnswer update = RunUpdater(CurrentVersion);
    CurrentVersion = update.version;
    folioman::win::TIniFile(SettingsFile).WriteFloat(SecSystem, QStringLiteral("当前版本"), CurrentVersion);
    return !update.started;
}

void SetUpClientApplication()
{
    folioman::win::InstallQtTranslations();
    InitClientResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Skin/app_folioman.png")));
}

int RunClient(QApplication &app)
{
    if (!PrepareClient())
        return 0;
    TcDM dm;
    cDM = &dm;
    if (!ExecuteLogon())
        return 0;
    try {
        cDM->LoadSysValues();
    } catch (const folioman::Error &e) {
        folioman::win::ShowMessageBox(nullptr, QMessageBox::Critical, ApplicationTitle, e.text());
    }
    TfmMain main;
    main.show();
    main.raise();
    main.activateWindow();
    const int code = app.exec();
    return code;
}

} // namespace folioman::client
