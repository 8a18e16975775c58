#include "appUpdater.h"

#include "Dialogs.h"
#include "Download.h"
#include "Error.h"
#include "Paths.h"
#include "RestartScript.h"
#include "SafePaths.h"
#include "Shell.h"
#include "ShowMessFm.h"
#include "Signature.h"
#include "Versions.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace folioman::updater {

namespace {

const QString CRLF = QStringLiteral("\r\n");
int g_runsBusy = 0; // all engines of the process: their runs share the updates folder

// The current date-time as a decimal number of days, the form that keeps caches from answering.
QString dateTimeNumber()
{
    const QDateTime now = QDateTime::currentDateTime();
    const double days = double(QDateTime(QDate(1899, 12, 30), QTime(0, 0)).msecsTo(now)) / 86400000.0;
    return QLocale::c().toString(days, 'f', 8);
}

// A second name for the same file, so that the old content survives its name being replaced.
bool keepAs(const QString &file, const QString &copy)
{
    return ::link(QFile::encodeName(file).constData(), QFile::encodeName(copy).constData()) == 0
           || QFile::copy(file, copy);
}

bool replaceFile(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

TWebUpdaterEx::TWebUpdaterEx(QObject *owner)
    : QObject(owner),
      programFolder(win::programDir()),
      hostProgram(QCoreApplication::applicationFilePath()),
      hostPid(QCoreApplication::applicationPid())
{
}

TWebUpdaterEx::~TWebUpdaterEx()
{
    delete m_window;
}

bool TWebUpdaterEx::anyRunBusy()
{
    return g_runsBusy > 0;
}

QString TWebUpdaterEx::FullLogFileName() const
{
    if (LogFileName.contains(u'/') || LogFileName.contains(u'\\') || LogFileName.contains(u':'))
        return LogFileName;
    return win::statePath(LogFileName);
}

QString TWebUpdaterEx::errorText(int code) const
{
    switch (code) {
    case 0: return ErrorMessage + QStringLiteral("试图建立备份子文件夹 !");
    case 1: return ErrorMessage + QStringLiteral("试图复制文件");
    case 2: return ErrorMessage + QStringLiteral("trying to parse the XML file!");
    case 3: return ErrorMessage + QStringLiteral("源文件不存在");
    case 4: return ErrorMessage + QStringLiteral("试图建立文件夹!");
    case 5: return AbortMessage;
    case 6: return ErrorMessage + QStringLiteral("试图定位当前版本号");
    case 8: return ErrorMessage + QStringLiteral("无法下载更新信息 !");
    case 9: return ErrorMessage + QStringLiteral(" 下载更新数据 !");
    case 10: return ErrorMessage + QStringLiteral("试图定位升级版本号");
    case 11: return QStringLiteral("正在处理升级,请等待...");
    case 12: return ErrorMessage + QStringLiteral(" 试图删除文件 !");
    case 13: return QStringLiteral("发生一个错误,取已消更新.");
    case 14: return QStringLiteral("Security Alert!! ") + CRLF + ErrorMessage
                    + QStringLiteral("程序名称与网站XML文件中不一致!不能升级");
    default: return {};
    }
}

bool TWebUpdaterEx::RunUpdate()
{
    return run(false);
}

bool TWebUpdaterEx::RunUpdateIfNewer()
{
    return run(UpdateFormat == ufNumbers);
}

bool TWebUpdaterEx::run(bool withVersionTest)
{
    if (!Enabled)
        return false;
    if (g_runsBusy > 0) {
        // A second run would share the updates folder with the first: refused.
        reportError(11);
        return false;
    }
    ++g_runsBusy;
    m_busy = true;
    m_restartPending = m_restartStarted = m_installed = false;
    struct BusyGuard
    {
        TWebUpdaterEx *engine;
        ~BusyGuard()
        {
            if (engine->m_busy) {
                engine->m_busy = false;
                --g_runsBusy;
            }
        }
    } guard{this};

    // The screen shows the run's cursor until the run is over, however it ends.
    struct CursorGuard
    {
        bool set;
        ~CursorGuard()
        {
            if (set)
                QApplication::restoreOverrideCursor();
        }
    } cursor{qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr};
    if (cursor.set)
        QApplication::setOverrideCursor(Cursor);

    initialise();
    try {
        readManifest();
    } catch (const SilentAbort &) {
        finish();
        throw;
    }
    if (withVersionTest && !versionTest()) {
        status(QStringLiteral("没有新版本可用升级"));
        finish();
        return false;
    }
    if (UrlAction.isEmpty())
        UrlAction = QStringLiteral("&ver=") + versionText(AppNewVer);
    buildUpdateInfo();
    log(QStringLiteral("XML Information: ") + CRLF + UpdateInfoText.join(CRLF));
    if (ShowUserMessages) {
        QCoreApplication::processEvents();
        const auto answer = win::ShowMessageBox(nullptr, QMessageBox::Information, Caption, UpdateInfoText.join(CRLF),
                                                QMessageBox::Ok | QMessageBox::Abort);
        if (answer != QMessageBox::Ok) {
            finish();
            return false;
        }
    }
    m_backup = statePathOf(BackupFolder) + u'/' + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
    bool foldersOk = ensureFolder(m_updates) && ensureFolder(statePathOf(BackupFolder));
    if (foldersOk && SaveBackup) {
        log(QStringLiteral("建立 ") + m_backup + QStringLiteral("文件夹"));
        if (!QDir().mkpath(m_backup)) {
            reportError(0, m_backup);
            log(QStringLiteral("错误建立 ") + m_backup + QStringLiteral("文件夹"));
            foldersOk = false;
        }
    }
    if (!foldersOk && QuitOnError) {
        stop(ErrorMessage + QStringLiteral("错误建立 ") + QStringLiteral("试图建立文件夹!"));
        return false;
    }

    m_window = new TShowMess;
    m_window->setVersion(m_manifest.versionText);
    m_window->setAddresses(WebInfoUrl, WebURL);
    m_window->show();
    if (OnStart)
        OnStart(QStringLiteral("开始升级!!"));
    // Every file is fetched and checked before anything is replaced: one bad file leaves the
    // installed program as it was.
    if (!downloadFiles() || !installPlainFiles()) {
        delete m_window;
        QDir(m_updates).removeRecursively();
        finish();
        return false;
    }
    UpdateInfoText.append(QStringLiteral("替换文件..."));
    if (!m_manifest.restartFiles().isEmpty()) {
        try {
            askAndRestart();
        } catch (const Error &) {
            delete m_window;
            finish();
            throw;
        }
        if (!m_restartStarted) {
            delete m_window;
            finish();
            return false;
        }
    }
    delete m_window;
    if (!m_restartPending) {
        m_installed = true;
        recordInstalledVersion();
        reportSuccess();
    }
    if (OnFinally)
        OnFinally(QStringLiteral("升级完成!"));
    finish();
    return true;
}

void TWebUpdaterEx::initialise()
{
    QFile::remove(FullLogFileName());
    QStringList header;
    if (LogAddTime)
        header << QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    if (!LogHeaderText.isEmpty())
        header << LogHeaderText;
    header << LogData;
    if (!header.isEmpty())
        log(header.join(CRLF));
    log(QStringLiteral("初始化软件更新"));
    m_manifest = Manifest();
    log(QStringLiteral("应用程序升级控件"));
    status(QStringLiteral("检查更新"));
    log(QStringLiteral("开始处理文件名."));
    m_updates = statePathOf(UpdatesFolder);
    if (DeleteOldBackupOnInit)
        QDir(statePathOf(BackupFolder)).removeRecursively();
    log(QStringLiteral("文件名处理完毕."));
}

void TWebUpdaterEx::readManifest()
{
    log(QStringLiteral("开始从下载XML文件"));
    const qsizetype q = WebInfoUrl.indexOf(u'?');
    m_requestAddress = (q < 0 || q <= 7) ? WebInfoUrl + QStringLiteral("?time=") + dateTimeNumber()
                                         : WebInfoUrl + QStringLiteral("&time=") + dateTimeNumber();
    Fetcher fetcher;
    log(QStringLiteral("试图下载:") + m_requestAddress);
    const FetchResult fetched = fetchSignedManifest(fetcher, m_requestAddress, configuredPublicKey());
    if (!fetched.ok) {
        log(fetched.error);
        if (ShowErrorMessage)
            reportError(8, QFileInfo(addressPath(WebInfoUrl)).fileName());
        throw SilentAbort();
    }
    QString detail;
    QStringList unexpected;
    const bool read = readEngineManifest(fetched.data, m_manifest, detail, QuitOnError, &unexpected);
    for (const QString &part : unexpected)
        reportError(2, part);
    if (!read) {
        stop(detail);
        throw SilentAbort();
    }
    const QString configured[] = {ApplicationName, Author, Company};
    const QString found[] = {m_manifest.applicationName, m_manifest.author, m_manifest.company};
    for (int i = 0; i < 3; ++i) {
        if (MatchDetails) {
            log(QStringLiteral("Matching details: ") + configured[i] + QStringLiteral("到:") + found[i]);
            if (configured[i].trimmed() != found[i].trimmed()) {
                log(QStringLiteral("Result: No match found!"));
                reportError(14);
                stop(errorText(14));
                throw SilentAbort();
            }
            log(QStringLiteral("Result: MATCH."));
        }
    }
    ApplicationName = m_manifest.applicationName;
    Author = m_manifest.author;
    Company = m_manifest.company;
    AppNewVer = m_manifest.version.value_or(0);
    log(QStringLiteral("当前程序版本是: ") + versionText(AppCurrentVer) + CRLF + QStringLiteral("升级版本是:")
        + m_manifest.versionText);
    if (!m_manifest.webFileUrl.isEmpty())
        WebURL = m_manifest.webFileUrl;
    for (const UpdateFile &f : m_manifest.files)
        log((f.restart ? QStringLiteral("增加要重启动文件到列表: ") : QStringLiteral("增加文件到升级列表: ")) + f.name);
    if (m_manifest.files.isEmpty() || !checkFiles()) {
        stop(ErrorMessage + QStringLiteral("trying to parse the XML file!"));
        throw SilentAbort();
    }
}

// Names must be plain file names, destinations folders inside the program folder and every
// file needs its digest; one bad entry refuses the whole manifest.
bool TWebUpdaterEx::checkFiles()
{
    static const QRegularExpression hex64(QStringLiteral("^[0-9a-f]{64}$"));
    for (const UpdateFile &f : m_manifest.files) {
        QString refusal;
        if (!isPlainFileName(f.name))
            refusal = refusedNameText(f.name);
        else if (destinationFolder(programFolder, f.destination).isEmpty())
            refusal = refusedDestinationText(f.destination);
        else if (!hex64.match(f.sha256).hasMatch())
            refusal = verificationFailedText(f.name);
        if (!refusal.isEmpty()) {
            status(refusal);
            if (OnError)
                OnError(13, refusal, errorText(13));
            return false;
        }
    }
    return true;
}

bool TWebUpdaterEx::versionTest()
{
    if (AppCurrentVer < 0 || AppCurrentVer > 100000) {
        log(QStringLiteral("当前版本指定出现错误"));
        reportError(6, QStringLiteral("默认"));
    }
    if (AppNewVer < 0 || AppNewVer > 100000) {
        log(QStringLiteral("新版本指定出现错误"));
        reportError(10, QStringLiteral("默认"));
    }
    if (isNewerVersion(AppNewVer, AppCurrentVer)) {
        log(QStringLiteral("找到更新版本!"));
        status(QStringLiteral("找到更新版本!"));
        return true;
    }
    status(QStringLiteral("你的程序已是最新版本了"));
    return false;
}

bool TWebUpdaterEx::ensureFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir()) {
        log(QStringLiteral("检查文件夹") + folder + QStringLiteral("退出"));
        return true;
    }
    if (QDir().mkpath(folder)) {
        log(QStringLiteral("建立 ") + folder + QStringLiteral("文件夹"));
        return true;
    }
    log(QStringLiteral("错误建立 ") + folder + QStringLiteral("文件夹"));
    reportError(4, folder);
    return false;
}

QString TWebUpdaterEx::storedName(const UpdateFile &file) const
{
    if (!file.restart && file.name.endsWith(QLatin1String(".ex_"), Qt::CaseInsensitive))
        return file.name.chopped(4) + QStringLiteral(".exe");
    return file.name;
}

bool TWebUpdaterEx::downloadFiles()
{
    UpdateInfoText.append(QStringLiteral("下载文件..."));
    fileProgress(3, 1, QStringLiteral("下载文件"));
    const QList<UpdateFile> files = m_manifest.plainFiles() + m_manifest.restartFiles();
    QString base = WebURL;
    if (!base.isEmpty() && !base.endsWith(u'/'))
        base += u'/';
    Fetcher fetcher;
    fetcher.progress = [this](qint64 received, qint64 total) {
        if (m_window)
            m_window->setByteProgress(total, received);
        if (OnDownLoadProgress)
            OnDownLoadProgress(total, received);
    };
    int done = 0;
    for (const UpdateFile &f : files) {
        fileProgress(int(files.size()), done, QStringLiteral("正在下载文件:") + f.name);
        if (m_window)
            m_window->setByteProgress(1, 0);
        const QString address = base + f.name + u'?' + UrlAction;
        const QString target = m_updates + u'/' + storedName(f);
        log(QStringLiteral("试图下载:") + address + QStringLiteral("到: ") + target);
        const FetchResult got = fetcher.fetchToFile(address, target + QStringLiteral(".part"));
        QString error = got.error;
        if (!got.ok || !commitDownload(target + QStringLiteral(".part"), target, f.sha256, error)) {
            log(error);
            status(error);
            if (OnError)
                OnError(13, error, errorText(13));
            return false;
        }
        log(QStringLiteral("正在下载 ") + address + QStringLiteral("到: ") + target + QStringLiteral(" was successful."));
        ++done;
    }
    fileProgress(int(files.size()), done, QStringLiteral("下载完成."));
    return true;
}

bool TWebUpdaterEx::installPlainFiles()
{
    // Stage every file beside its target, then rename them all in: a failed copy leaves every
    // installed file as it was.
    struct Staged
    {
        QString staged, target, name;
    };
    QList<Staged> staged;
    auto unstage = [&] {
        for (const Staged &s : staged)
            QFile::remove(s.staged);
    };
    for (const UpdateFile &f : m_manifest.plainFiles()) {
        const QString name = storedName(f);
        const QString source = m_updates + u'/' + name;
        const QString target = installTarget(programFolder, f.destination, name);
        if (!QFileInfo::exists(source)) {
            log(QStringLiteral("这文件不存在:") + source + QStringLiteral(" !"));
            reportError(3, name);
            unstage();
            return false;
        }
        const QString next = target + QStringLiteral(".update-new");
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(next);
        if (SaveBackup && QFileInfo::exists(target))
            QFile::copy(target, m_backup + u'/' + name);
        if (!QFile::copy(source, next)) {
            log(QStringLiteral("错误复制文件名: ") + source + QStringLiteral("  ---> to: ") + target);
            reportError(1, name);
            unstage();
            return false;
        }
        if (QFileInfo::exists(target))
            QFile::setPermissions(next, QFile::permissions(target));
        staged.append({next, target, name});
    }
    // The old files stay (as "<name>.update-old") until every new one is in place, so that a
    // rename that fails half-way can put them all back.
    qsizetype placed = 0;
    auto putBack = [&] {
        for (qsizetype i = 0; i < placed; ++i) {
            const QString old = staged[i].target + QStringLiteral(".update-old");
            if (QFileInfo::exists(old))
                replaceFile(old, staged[i].target);
            else
                QFile::remove(staged[i].target);
        }
        unstage();
    };
    for (const Staged &s : staged) {
        const QString old = s.target + QStringLiteral(".update-old");
        QFile::remove(old);
        const bool keptOld = !QFileInfo(s.target).isFile() || keepAs(s.target, old);
        if (!keptOld || !replaceFile(s.staged, s.target)) {
            log(QStringLiteral("错误复制文件名: ") + s.staged + QStringLiteral("  ---> to: ") + s.target + u' '
                + QString::fromLocal8Bit(strerror(errno)));
            QFile::remove(old);
            reportError(1, s.name);
            putBack();
            return false;
        }
        ++placed;
    }
    for (const Staged &s : staged) {
        QFile::remove(s.target + QStringLiteral(".update-old"));
        log(QStringLiteral("这个文件") + s.name + CRLF + QStringLiteral(" --> 已经复制到: ") + s.target);
    }
    return true;
}

void TWebUpdaterEx::askAndRestart()
{
    m_restartPending = true;
    const QString question = QStringLiteral("程序已完成升级,需要重新启动") + CRLF + CRLF + QStringLiteral("选择“是”立刻启动");
    status(question);
    QCoreApplication::processEvents();
    const auto answer = win::ShowMessageBox(nullptr, QMessageBox::Question, Caption, question,
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    QCoreApplication::processEvents();
    if (answer != QMessageBox::Yes) {
        // The old program goes on; the downloads wait in the updates folder.
        m_restartPending = false;
        return;
    }
    RestartPlan plan;
    plan.waitForPid = hostPid;
    plan.waitSeconds = restartWaitSeconds;
    for (const UpdateFile &f : m_manifest.restartFiles()) {
        const QString target = installTarget(programFolder, f.destination, f.name);
        if (SaveBackup && QFileInfo::exists(target))
            QFile::copy(target, m_backup + u'/' + f.name);
        plan.swaps.append({m_updates + u'/' + f.name, target});
    }
    plan.versionFile = installedVersionFile(hostProgram);
    plan.versionText = versionText(AppNewVer);
    plan.removeFolder = DeleteUpdatesOnComplete ? m_updates : QString();
    plan.startProgram = hostProgram;
    plan.scriptPath = QFileInfo(m_updates).absolutePath() + u'/' + QFileInfo(hostProgram).completeBaseName()
                      + QStringLiteral("-update.sh");
    log(QStringLiteral("建立处理文件: ") + plan.scriptPath);
    log(QStringLiteral("处理文件命令 : ") + CRLF + CRLF + restartScriptText(plan));
    fileProgress(1, 1, QStringLiteral("重启动程序"));
    log(QStringLiteral("建立批处理文件 ."));
    try {
        startRestartScript(plan);
    } catch (const Error &e) {
        log(QStringLiteral("当试图运行命令文件时出错"));
        m_restartPending = false;
        throw;
    }
    m_restartStarted = true;
    log(QStringLiteral("Restarting.... Hold On."));
}

void TWebUpdaterEx::buildUpdateInfo()
{
    UpdateInfoText.clear();
    auto add = [this](const QString &line) {
        if (!UpdateInfoText.contains(line))
            UpdateInfoText.append(line);
    };
    if (ShowChangeLog) {
        if (!m_manifest.changeLog.isEmpty()) {
            add(QStringLiteral("找到更新版本!") + u'!' + QStringLiteral("更新内容如下:") + CRLF);
            for (const QString &line : m_manifest.changeLog)
                add(line);
        } else {
            add(QStringLiteral("找到更新版本!"));
        }
    }
    if (ShowUpdateFilesList) {
        QStringList names;
        for (const UpdateFile &f : m_manifest.plainFiles() + m_manifest.restartFiles())
            names << f.name;
        add(QStringLiteral("将更新如下文件:") + CRLF + names.join(CRLF));
    }
    if (ShowPersonalDetails) {
        if (!Author.trimmed().isEmpty())
            add(QStringLiteral("软件提供商:") + Author);
        if (!Company.trimmed().isEmpty())
            add(QStringLiteral("公司名称:") + Company);
        if (!EMail.trimmed().isEmpty())
            add(QStringLiteral("邮件:  ") + EMail);
    }
}

void TWebUpdaterEx::fileProgress(int max, int position, const QString &text)
{
    if (m_window) {
        m_window->addStep(text);
        m_window->setFileProgress(max, position);
    }
    if (OnProgress)
        OnProgress(max, position, text);
    QCoreApplication::processEvents();
}

void TWebUpdaterEx::status(const QString &text)
{
    log(text);
    if (OnChangeText)
        OnChangeText(text);
}

void TWebUpdaterEx::log(const QString &text)
{
    QFile file(FullLogFileName());
    if (!file.open(QIODevice::Append | QIODevice::Text))
        throw Error(QStringLiteral("不能建立日志文件:") + CRLF + FullLogFileName() + CRLF + file.errorString());
    QStringList lines;
    if (LogAddTime)
        lines << QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    if (!LogHeaderText.isEmpty())
        lines << LogHeaderText;
    lines << text << QString();
    file.write((lines.join(CRLF) + CRLF).toUtf8());
}

void TWebUpdaterEx::reportError(int code, const QString &parameter)
{
    const QString text = errorText(code);
    const QString full = parameter.isEmpty() ? text : text + CRLF + parameter;
    status(full);
    if (OnError)
        OnError(code, parameter, text);
    if (ShowUserMessages)
        win::ShowMessageBox(nullptr, QMessageBox::Warning, QString(), full, QMessageBox::Abort);
    if (MailErrorReport && QFileInfo::exists(FullLogFileName())) {
        log(QStringLiteral("Mailing Error Report.... Hold On."));
        QFile logFile(FullLogFileName());
        if (logFile.open(QIODevice::ReadOnly))
            win::ShellExecute(QStringLiteral("open"), QStringLiteral("mailto:") + EMail + QStringLiteral("?subject=")
                                                          + QStringLiteral("升级错误报表") + QStringLiteral("&body=")
                                                          + QString::fromUtf8(logFile.readAll()));
    }
    QCoreApplication::processEvents();
}

void TWebUpdaterEx::reportSuccess()
{
    status(SuccessMessageText);
    if (OnSuccess)
        OnSuccess(0, {}, SuccessMessageText);
    if (OpenAppFolderOnComplete) {
        log(QStringLiteral("打开文件夹") + programFolder);
        win::ShellExecute(QStringLiteral("open"), programFolder);
    }
}

void TWebUpdaterEx::stop(const QString &detail)
{
    if (ShowErrorMessage)
        reportError(13, detail);
    else
        log(detail);
    finish();
}

void TWebUpdaterEx::finish()
{
    UpdateInfoText.clear();
    log(QStringLiteral("清理不必须文件. "));
    if (DeleteUpdatesOnComplete && !m_restartPending && !m_updates.isEmpty())
        QDir(m_updates).removeRecursively();
    if (DeleteLogOnComplete)
        QFile::remove(FullLogFileName());
    QCoreApplication::processEvents();
}

QString TWebUpdaterEx::statePathOf(const QString &folder) const
{
    QString f = folder;
    while (f.endsWith(u'/') || f.endsWith(u'\\'))
        f.chop(1);
    if (f.isEmpty())
        return win::stateDir();
    return QDir::cleanPath(QDir::isAbsolutePath(f) ? f : win::statePath(f));
}

void TWebUpdaterEx::recordInstalledVersion()
{
    QSaveFile file(installedVersionFile(hostProgram));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(versionText(AppNewVer).toUtf8() + '\n');
        file.commit();
    }
}

} // namespace folioman::updater
