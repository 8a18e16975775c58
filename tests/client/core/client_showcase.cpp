// Shows the logon window or the main window of the client for the screenshots taken by
// scripts/screenshots/client-windows.sh. "main" logs on to the registered server first, so
// the home page shows the system values of the real database. Quits after the given seconds.
#include "ClientGlobals.h"
#include "ClientSettings.h"
#include "Error.h"
#include "cDM.h"
#include "fmLogon.h"
#include "fmMain.h"
#include "Startup.h"
#include "fmShowTop.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

using namespace folioman::kit;
using namespace folioman::client;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("logon");
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10;
    folioman::client::SetUpClientApplication();
    folioman::client::SetRunFormats();
    folioman::client::SetBuiltInSettings();
    folioman::client::LoadSettingsFile();
    folioman::client::DeriveSkinColors();
    TcDM dm;
    cDM = &dm;
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    if (what == QLatin1String("logon")) {
        TfmLogon form;
        form.show();
        return app.exec();
    }
    // The server this starts keeps off the virtual display, which ends with the photograph.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    try {
        dm.DCOMCon.setActivationTimeout(120000);
        dm.OpenConnection();
        dm.Login(QStringLiteral("showcase"), QStringLiteral("admin"), QStringLiteral("908172"));
        dm.LoadSysValues();
    } catch (const folioman::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    TfmMain main;
    main.show();
    // "picker" and "toast" show the main window with the colour picker or a toast over it.
    if (what == QLatin1String("picker"))
        QTimer::singleShot(1000, &main, [&main] { main.ShowSkinColor(300, 160); });
    else if (what == QLatin1String("toast"))
        QTimer::singleShot(1000, &main, [] { ShowTips(QStringLiteral("记录已经保存到数据库中了"), 20000); });
    return app.exec();
}
