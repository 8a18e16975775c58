#pragma once
// The program body of the archive client: refuses to start without a registered database
// server, keeps one running instance, fixes the run's formats, reads (or writes) the settings
// file, derives the skin colours, lets the updater look for a newer version, creates the data
// module, runs the logon and opens the main window.
#include <QString>

#include <functional>

class QApplication;

namespace folioman::win { class SingleInstance; }

namespace folioman::client {

inline const QString ApplicationTitle = QStringLiteral("档案管理");
inline const QString InstanceName = QStringLiteral("foliodesk");
inline const QString ServerProgId = QStringLiteral("vaultkeeper.DM");
inline const QString NotRegisteredText =
    QStringLiteral("本地数据库未注册!\r运行安装文件夹中程序vaultkeeper.exe可以自动注册");

// What the updater answered: whether an update was started (the program must end so that it
// can replace the files) and the version it knows of.
struct UpdateAnswer
{
    bool started = false;
    double version = 0;
};

// The updater steps of the start-up. The program installs its own (InstallUpdateSteps); with
// none installed the answer is "no update" with the version unchanged, and a test may install
// its own answer.
using UpdaterStep = std::function<UpdateAnswer(double currentVersion)>;
UpdateAnswer RunUpdater(double currentVersion);
void setUpdaterStep(UpdaterStep step); // empty: back to "no update"

// Steps 1 to 9 of the start-up, up to the data module. Answers false when the program must end
// (not registered, another instance runs, an update was started).
bool PrepareClient();

// The guard that keeps this run the only one (nullptr before PrepareClient took it).
folioman::win::SingleInstance *instanceGuard();

// What the program shows before any window: Qt's own texts in Chinese and the program's icon
// on every window and on the taskbar.
void SetUpClientApplication();

// The whole start-up and the message loop; answers the exit code.
int RunClient(QApplication &app);

} // namespace folioman::client
