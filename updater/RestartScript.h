#pragma once
// The restart step: a POSIX shell script, written beside the updates and started without a
// window, that waits (bounded) for the old program to end, swaps the new files in by rename,
// records the installed version and starts the program again. Until every new file is in place
// the old ones are kept; when any step fails the old files are put back and nothing restarts
// into a half-installed program.
#include <QList>
#include <QString>

namespace folioman::updater {

struct RestartPlan
{
    qint64 waitForPid = 0;
    int waitSeconds = 60;
    struct Swap
    {
        QString source; // the verified download
        QString target; // absolute, inside the program folder
    };
    QList<Swap> swaps;
    QString versionFile;    // written with versionText once everything is in place ("" for none)
    QString versionText;
    QString removeFolder;   // the updates folder, removed at the end ("" to keep it)
    QString startProgram;   // started last ("" to start nothing)
    QString scriptPath;     // the script removes itself
};

// The text of the script; every path is single-quoted, so no character of a name can change
// what the shell does.
QString restartScriptText(const RestartPlan &plan);

// Writes the script to plan.scriptPath and starts it with RunHidden. Throws folioman::Error
// "当试图运行命令文件时出错" when it cannot be written or started.
void startRestartScript(const RestartPlan &plan);

// A text as one single-quoted shell word.
QString shellQuote(const QString &text);

// Where the restart script records the version it installed for program (a file of the state
// folder), and the version recorded there (0 when none).
QString installedVersionFile(const QString &program);
double recordedInstalledVersion(const QString &program);

} // namespace folioman::updater
