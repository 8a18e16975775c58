#pragma once
// The update engine: reads a signed manifest, optionally compares its version with the
// installed one, downloads the listed files into the updates folder, checks each against the
// manifest's digest, installs the files that can be replaced at once and hands the others to
// the restart script, which replaces them after the program has ended and starts it again.
// Every step is logged to a text file and reported through the engine's events.
//
// It runs on the window thread of the program that loaded it; events go on during downloads.
// Only one run at a time in a process: a second one is refused with error 11.
#include "Manifest.h"
#include "ShowMessFm.h"

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace folioman::updater {

enum TUpdateFormat { ufNumbers, ufStandard };

// What a run raises when the manifest cannot be fetched, verified or read, or lists no file.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "update aborted"; }
};

class TWebUpdaterEx : public QObject
{
    Q_OBJECT
public:
    explicit TWebUpdaterEx(QObject *owner = nullptr);
    ~TWebUpdaterEx() override;

    // One run without a version test; true when the installation part was reached.
    bool RunUpdate();
    // The same with the version test first (with UpdateFormat ufNumbers).
    bool RunUpdateIfNewer();

    bool restartPending() const { return m_restartPending; }
    bool restartStarted() const { return m_restartStarted; }
    bool installed() const { return m_installed; } // every listed file is in place (or will be)
    bool busy() const { return m_busy; }
    static bool anyRunBusy();                      // some engine of this process is running
    TShowMess *progressWindow() const { return m_window; }
    QString FullLogFileName() const;
    QString errorText(int code) const;

    // Properties, with their initial values.
    QString AbortMessage = QStringLiteral("用户放弃!.");
    double AppCurrentVer = 0.001;
    double AppNewVer = 0.001;
    QString ApplicationName, Author, Company;
    QString BackupFolder = QStringLiteral("Backup/");
    QString Caption = QStringLiteral("检查是否有新版本,请等待...");
    QCursor Cursor = QCursor(Qt::BusyCursor); // the application-start cursor
    bool DeleteOldBackupOnInit = false;
    bool DeleteBatchFileOnComplete = true;
    bool DeleteLogOnComplete = true;
    bool DeleteUpdatesOnComplete = true;
    bool DeleteWebInfoFileOnComplete = true;
    QString EMail;
    bool Enabled = true;
    QString ErrorMessage = QStringLiteral("一个错误产生");
    bool LogAddTime = true;
    QStringList LogData;
    QString LogFileName = QStringLiteral("Updater.txt");
    QString LogHeaderText;
    bool MatchDetails = false;
    bool MailErrorReport = false;
    bool OpenAppFolderOnComplete = false;
    bool QuitOnError = true;
    bool SaveBackup = true;
    bool ShowUserMessages = false;
    bool ShowChangeLog = false;
    bool ShowPersonalDetails = false;
    bool ShowUpdateFilesList = false;
    bool ShowErrorMessage = false;
    QString SuccessMessageText = QStringLiteral("升级成功.");
    TUpdateFormat UpdateFormat = ufNumbers;
    QStringList UpdateInfoText;
    QString UpdatesFolder = QStringLiteral("Updates/");
    QString WebInfoUrl;
    QString WebURL;
    QString UrlAction;

    // Where the run works. Relative folders (updates, backups, the log) are taken below the
    // state folder; installed files land below programFolder.
    QString programFolder;   // the host program's folder
    QString hostProgram;     // the host program (started again after a restart)
    qint64 hostPid = 0;      // the process the restart script waits for
    int restartWaitSeconds = 60;

    // Events.
    std::function<void(const QString &text)> OnChangeText;
    std::function<void(int code, const QString &parameter, const QString &message)> OnError;
    std::function<void(int max, int position, const QString &text)> OnProgress;
    std::function<void(qint64 max, qint64 position)> OnDownLoadProgress;
    std::function<void(const QString &text)> OnStart;
    std::function<void(const QString &text)> OnFinally;
    std::function<void(int code, const QString &parameter, const QString &message)> OnSuccess;

private:
    bool run(bool versionTest);
    void initialise();
    void readManifest();
    bool versionTest();
    bool checkFiles();
    bool ensureFolder(const QString &folder);
    bool downloadFiles();
    bool installPlainFiles();
    void askAndRestart();
    void buildUpdateInfo();
    void fileProgress(int max, int position, const QString &text);
    void status(const QString &text);
    void log(const QString &text);
    void reportError(int code, const QString &parameter = {});
    void reportSuccess();
    void stop(const QString &detail);
    void finish();
    QString statePathOf(const QString &folder) const;
    QString storedName(const UpdateFile &file) const;
    void recordInstalledVersion();

    Manifest m_manifest;
    QString m_requestAddress;
    QString m_updates;  // absolute, no trailing separator
    QString m_backup;   // absolute, time-stamped
    bool m_busy = false;
    bool m_restartPending = false;
    bool m_restartStarted = false;
    bool m_installed = false;
    QPointer<TShowMess> m_window;
};

} // namespace folioman::updater
