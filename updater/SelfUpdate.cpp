#include "SelfUpdate.h"

#include "Download.h"
#include "Error.h"
#include "Manifest.h"
#include "Paths.h"
#include "RestartScript.h"
#include "SafePaths.h"
#include "Signature.h"
#include "Versions.h"
#include "uWacth.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace folioman::updater {

namespace {

// A changing query keeps caches from answering with an old manifest or file.
QString withTimeQuery(const QString &address)
{
    return address + (address.contains(u'?') ? u'&' : u'?') + QStringLiteral("time=")
           + QString::number(QDateTime::currentMSecsSinceEpoch());
}

bool acceptable(const Manifest &manifest, const QString &programFolder)
{
    static const QRegularExpression hex64(QStringLiteral("^[0-9a-f]{64}$"));
    if (manifest.files.isEmpty())
        return false;
    for (const UpdateFile &f : manifest.files) {
        if (installTarget(programFolder, f.destination, f.name).isEmpty() || !hex64.match(f.sha256).hasMatch()) {
            qWarning("self-update refused: %s", qPrintable(!isPlainFileName(f.name) ? refusedNameText(f.name)
                                                           : destinationFolder(programFolder, f.destination).isEmpty()
                                                               ? refusedDestinationText(f.destination)
                                                               : verificationFailedText(f.name)));
            return false;
        }
    }
    return true;
}

} // namespace

QString UrlFileName(const QString &text)
{
    qsizetype start = text.lastIndexOf(u'/');
    if (start < 0)
        start = text.lastIndexOf(u':');
    QString rest = start < 0 ? text.mid(1) : text.mid(start + 1);
    const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[ ?]")));
    return end < 0 ? rest : rest.left(end);
}

bool RunSelfUpdate(const QString &manifestUrl, double currentVersion)
{
    if (manifestUrl.isEmpty())
        return false;
    const QString program = QCoreApplication::applicationFilePath();
    const double installed = std::max(currentVersion, recordedInstalledVersion(program));
    Fetcher fetcher;
    const FetchResult fetched = fetchSignedManifest(fetcher, withTimeQuery(manifestUrl), configuredPublicKey());
    if (!fetched.ok) {
        if (!fetched.error.isEmpty())
            qWarning("self-update: %s", qPrintable(fetched.error));
        return false;
    }
    Manifest manifest;
    if (!readServerManifest(fetched.data, manifest) || !isNewerVersion(*manifest.version, installed))
        return false;
    const QString programFolder = win::programDir();
    if (!acceptable(manifest, programFolder))
        return false;

    // A folder of its own: the client's updater clears its updates folder at the end of a run.
    const QString updates = win::statePath(QStringLiteral("Updates.") + QFileInfo(program).completeBaseName());
    QDir(updates).removeRecursively();
    if (!QDir().mkpath(updates))
        return false;
    TfrWacth window;
    window.setTitle(QStringLiteral("正在升级程序......版本 ") + manifest.versionText);
    window.show();
    QCoreApplication::processEvents();
    fetcher.progress = [&window](qint64 received, qint64 total) { window.setProgress(total, received); };

    RestartPlan plan;
    bool restart = false;
    for (const UpdateFile &f : manifest.files) {
        window.addLine(QStringLiteral("下载:") + f.name);
        window.setProgress(1, 0);
        const QString downloaded = updates + u'/' + f.name;
        const FetchResult got = fetcher.fetchToFile(withTimeQuery(manifest.webFileUrl + f.name), downloaded + QStringLiteral(".part"));
        QString error = got.error;
        if (!got.ok || !commitDownload(downloaded + QStringLiteral(".part"), downloaded, f.sha256, error)) {
            qWarning("self-update: %s", qPrintable(error));
            QDir(updates).removeRecursively();
            return false;
        }
        const QString target = installTarget(programFolder, f.destination, f.name);
        plan.swaps.append({downloaded, target});
        if (f.restart) {
            restart = true;
            plan.startProgram = target;
        }
    }
    // Without a file to restart nothing holds the old files: the script need not wait.
    plan.waitForPid = restart ? QCoreApplication::applicationPid() : 0;
    plan.versionFile = installedVersionFile(program);
    plan.versionText = versionText(*manifest.version);
    plan.removeFolder = updates;
    plan.scriptPath = updates + QStringLiteral(".sh");
    try {
        startRestartScript(plan);
    } catch (const Error &) {
        QDir(updates).removeRecursively();
        throw Error(QStringLiteral("重启时出错"));
    }
    return restart;
}

} // namespace folioman::updater
