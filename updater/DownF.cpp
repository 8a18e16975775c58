// The updater library: the class DownFile, served through DllGetClassObject. Each call runs a
// fresh engine once.
#include "IDownFile.h"

#include "Dialogs.h"
#include "RestartScript.h"
#include "appUpdater.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace folioman::updater {

namespace {

class TDownFile final : public IDownFile, private com::RefCounted<TDownFile>
{
    friend class com::RefCounted<TDownFile>;

public:
    com::HResult QueryInterface(const QUuid &iid, void **object) override
    {
        if (!object)
            return com::kPointer;
        if (iid == com::IUnknown::iid() || iid == IDownFile::iid()) {
            *object = static_cast<IDownFile *>(this);
            AddRef();
            return com::kOk;
        }
        *object = nullptr;
        return com::kNoInterface;
    }
    quint32 AddRef() override { return addRef(); }
    quint32 Release() override { return release(); }

    double DownFile(const QString &url) override
    {
        if (url.isEmpty())
            return 0.0;
        try {
            TWebUpdaterEx engine;
            engine.SaveBackup = false;
            engine.AppCurrentVer = 0.001;
            engine.UrlAction = QStringLiteral("time=") + QString::number(QDateTime::currentMSecsSinceEpoch());
            engine.WebInfoUrl = url;
            engine.RunUpdate();
            return engine.AppNewVer;
        } catch (...) {
            // The caller starts without an update whatever went wrong: no exception crosses
            // the library's border.
            return 0.0;
        }
    }

    com::HResult ShowMsg(const QString &msg) override
    {
        win::ShowMessageBox(nullptr, QMessageBox::NoIcon, QString(), msg, QMessageBox::Ok);
        return com::kOk;
    }

    bool CheckUpdate(const QString &url, double *vernum) override
    {
        if (url.isEmpty() || !vernum)
            return false;
        // What a restart script installed since the last call counts as installed.
        const double installed =
            std::max(*vernum, recordedInstalledVersion(QCoreApplication::applicationFilePath()));
        *vernum = installed;
        try {
            TWebUpdaterEx engine;
            engine.SaveBackup = false;
            engine.AppCurrentVer = installed;
            engine.WebInfoUrl = url;
            engine.RunUpdateIfNewer();
            if (engine.installed())
                *vernum = engine.AppNewVer;
            return engine.restartStarted();
        } catch (...) {
            return false;
        }
    }

private:
    ~TDownFile() = default;
};

} // namespace

} // namespace folioman::updater

extern "C" Q_DECL_EXPORT folioman::com::HResult DllGetClassObject(const QUuid *clsid, const QUuid *iid, void **object)
{
    using namespace folioman::com;
    if (!object || !clsid || !iid)
        return kPointer;
    *object = nullptr;
    if (*clsid != folioman::updater::downFileClassId())
        return kClassNotAvailable;
    auto *factory = new ClassFactory<folioman::updater::TDownFile>;
    const HResult r = factory->QueryInterface(*iid, object);
    factory->Release();
    return r;
}
