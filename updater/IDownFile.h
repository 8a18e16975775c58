#pragma once
// The class that the updater library serves: DownFile with its interface IDownFile, taken from
// the library's DllGetClassObject without any registration.
#include "ClassObject.h"

#include <QString>

namespace folioman::updater {

class IDownFile : public com::IUnknown
{
public:
    static QUuid iid() { return QUuid("{8A4C1F3E-2B7D-4E95-B0A6-5C3D9E1F7A24}"); }

    // Installs every file of the manifest at url without a version test; answers the
    // manifest's version, or 0 when nothing could be read.
    virtual double DownFile(const QString &url) = 0;
    // A message box without owner and caption, with the button OK.
    virtual com::HResult ShowMsg(const QString &msg) = 0;
    // Runs the update of url when its version is newer than *vernum. Answers true when a
    // restart has been started (the caller must end now). *vernum becomes the version that is
    // installed after the call: the new one only when the update was installed.
    virtual bool CheckUpdate(const QString &url, double *vernum) = 0;

protected:
    ~IDownFile() = default;
};

inline QUuid downFileClassId()
{
    return QUuid("{D3E5B7A1-6F2C-4A88-9B14-7E0C2F5A3D96}");
}

// The library's file name in the program folder, and the address (relative to the client's
// update folder) of the signed manifest that names its digest.
inline const QString UpdaterLibraryName = QStringLiteral("update.so");
inline const QString LibraryManifestName = QStringLiteral("dllfile.xml?");

} // namespace folioman::updater
