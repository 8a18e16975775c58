#include "UpdaterRoutines.h"

#include "ClassObject.h"
#include "CommonRoutines.h"
#include "Download.h"
#include "Error.h"
#include "IDownFile.h"
#include "Manifest.h"
#include "Paths.h"
#include "Signature.h"

#include <QFileInfo>

#include <memory>

namespace folioman::updater {

namespace {

// The DownFile object of the library, empty when it cannot be created.
com::InterfacePtr<IDownFile> createDownFile(QLibrary &library)
{
    com::InterfacePtr<com::IUnknown> object;
    com::CreateObjectFromDll(downFileClassId(), library, object);
    return object.query<IDownFile>();
}

// The library lies where the manifest lies; its digest comes from the signed manifest.
bool fetchLibrary(const QString &manifestUrl, const QString &libraryFile)
{
    Fetcher fetcher;
    const FetchResult signedManifest = fetchSignedManifest(fetcher, manifestUrl, configuredPublicKey());
    if (!signedManifest.ok)
        return false;
    Manifest manifest;
    QString detail;
    if (!readEngineManifest(signedManifest.data, manifest, detail))
        return false;
    QString digest;
    for (const UpdateFile &f : manifest.files)
        if (f.name == UpdaterLibraryName)
            digest = f.sha256;
    if (digest.isEmpty())
        return false;
    const QString part = libraryFile + QStringLiteral(".part");
    const FetchResult library = fetcher.fetchToFile(UrlDirectory(manifestUrl) + UpdaterLibraryName + u'?', part);
    QString error;
    return library.ok && commitDownload(part, libraryFile, digest, error);
}

// The library is loaded once and stays loaded for the rest of the run.
QLibrary &updaterLibrary()
{
    static std::unique_ptr<QLibrary> library;
    if (!library || !library->isLoaded())
        library = com::loadProgramLibrary(UpdaterLibraryName);
    return *library;
}

} // namespace

bool BootstrapUpdater(const QString &manifestUrl)
{
    const QString libraryFile = win::programPath(UpdaterLibraryName);
    if (manifestUrl.isEmpty() || QFileInfo::exists(libraryFile))
        return false;
    ShowWarning(QStringLiteral("缺少动态库文件，必须下载"));
    try {
        if (!fetchLibrary(manifestUrl, libraryFile))
            return false;
        if (auto downFile = createDownFile(updaterLibrary()))
            downFile->DownFile(manifestUrl);
    } catch (const Error &) {
        // Without the library the program starts without an update check.
    }
    return false;
}

bool InvokeUpdater(const QString &manifestUrl, double &version)
{
    if (manifestUrl.isEmpty() || !QFileInfo::exists(win::programPath(UpdaterLibraryName)))
        return false;
    try {
        auto downFile = createDownFile(updaterLibrary());
        if (!downFile)
            return false;
        return downFile->CheckUpdate(manifestUrl, &version);
    } catch (const Error &) {
        return false;
    }
}

} // namespace folioman::updater
