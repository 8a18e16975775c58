#include "ClassObject.h"

#include "Error.h"
#include "Paths.h"

namespace folioman::com {

void CreateObjectFromDll(const QUuid &clsid, QLibrary &library, InterfacePtr<IUnknown> &object)
{
    object.reset();
    const auto getClassObject =
        reinterpret_cast<DllGetClassObjectFunction>(library.resolve("DllGetClassObject"));
    if (!getClassObject)
        return;
    InterfacePtr<IClassFactory> factory;
    const QUuid factoryIid = IClassFactory::iid();
    HResult r = getClassObject(&clsid, &factoryIid, factory.put());
    if (failed(r) || !factory)
        throw Error(QStringLiteral("%1 has no class %2 (0x%3)")
                        .arg(library.fileName(), clsid.toString(QUuid::WithBraces).toUpper())
                        .arg(quint32(r), 8, 16, QChar(u'0')));
    r = factory->CreateInstance(nullptr, IUnknown::iid(), object.put());
    if (failed(r) || !object) {
        object.reset();
        throw Error(QStringLiteral("The class %1 of %2 could not create an object (0x%3)")
                        .arg(clsid.toString(QUuid::WithBraces).toUpper(), library.fileName())
                        .arg(quint32(r), 8, 16, QChar(u'0')));
    }
}

std::unique_ptr<QLibrary> loadProgramLibrary(const QString &fileName)
{
    auto library = std::make_unique<QLibrary>(win::programPath(fileName));
    if (!library->load())
        throw Error(QStringLiteral("Cannot load %1: %2").arg(fileName, library->errorString()));
    return library;
}

} // namespace folioman::com
