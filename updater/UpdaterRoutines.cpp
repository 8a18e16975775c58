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

using namespace folioman::kit;

namespace {

// The DownFile object of the library, empty when it cannot be created.
com::InterfacePtr<IDownFile> createDownFile(QLibrary &library)
{
    com::InterfacePtr<com::IUnknown> object;
    com::CreateObjectFromDll(downFileClassId(), library, object);
    return object.query<IDownFile>();
}

// The digest of the updater library named by the signed library manifest at manifestUrl, ""
// when the manifest cannot be fetched, verified or read, or does not name the library.
QString signedLibraryDigest(Fetcher &fetcher, const QString &manifestUrl)
{
    const FetchResult signedManifest = fetchSignedManifest(fetcher, manifestUrl, configuredPublicKey());
    if (!signedManifest.ok)
        return {};
    Manifest manifest;
    QString detail;
    if (!readEngineManifest(signedManifest.data, manifest, detail))
        return {};
    for (const UpdateFile &f : manifest.files)
        if (f.name == UpdaterLibraryName)
            return f.sha256;
    return {};
}

// The library file that was checked against the signed library manifest in this run (by its
// digest), so that a second check of the same run need not ask the server again.
QString g_verifiedDigest;

bool libraryMatches(const QString &libraryFile, const QString &digest)
{
    return !digest.isEmpty() && sha256OfFile(libraryFile) == digest;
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
    if (manifestUrl.isEmpty())
        return false;
    const bool missing = !QFileInfo::exists(libraryFile);
    if (missing)
        ShowWarning(QStringLiteral("缺少动态库文件，必须下载"));
    try {
        Fetcher fetcher;
        const QString digest = signedLibraryDigest(fetcher, manifestUrl);
        if (digest.isEmpty())
            return false; // nothing can vouch for a library now: none is loaded in this run
        if (libraryMatches(libraryFile, digest)) {
            g_verifiedDigest = digest;
            return false;
        }
        // Missing, or not the library the maker signed: fetch the signed one beside the manifest.
        const QString part = libraryFile + QStringLiteral(".part");
        const FetchResult library = fetcher.fetchToFile(UrlDirectory(manifestUrl) + UpdaterLibraryName + u'?', part);
        QString error;
        if (!library.ok || !commitDownload(part, libraryFile, digest, error))
            return false;
        g_verifiedDigest = digest;
        if (auto downFile = createDownFile(updaterLibrary()))
            downFile->DownFile(manifestUrl);
    } catch (const Error &) {
        // Without the library the program starts without an update check.
    }
    return false;
}

bool InvokeUpdater(const QString &manifestUrl, double &version)
{
    const QString libraryFile = win::programPath(UpdaterLibraryName);
    if (manifestUrl.isEmpty() || !QFileInfo::exists(libraryFile))
        return false;
    try {
        // The library is checked against its signed manifest before it is loaded.
        if (!libraryMatches(libraryFile, g_verifiedDigest)) {
            Fetcher fetcher;
            const QString digest = signedLibraryDigest(fetcher, UrlDirectory(manifestUrl) + LibraryManifestName);
            if (!libraryMatches(libraryFile, digest))
                return false;
            g_verifiedDigest = digest;
        }
        auto downFile = createDownFile(updaterLibrary());
        if (!downFile)
            return false;
        return downFile->CheckUpdate(manifestUrl, &version);
    } catch (const Error &) {
        return false;
    }
}

} // namespace folioman::updater
