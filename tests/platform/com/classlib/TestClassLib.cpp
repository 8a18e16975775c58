// A library that serves one class through DllGetClassObject, as an updater library does.
#include "ICalc.h"

#include <atomic>

namespace {

std::atomic<int> liveObjects{0};

class Calc final : public ICalc, private folioman::com::RefCounted<Calc>
{
    friend class folioman::com::RefCounted<Calc>;

public:
    Calc() { ++liveObjects; }

    folioman::com::HResult QueryInterface(const QUuid &iid, void **object) override
    {
        if (!object)
            return folioman::com::kPointer;
        if (iid == folioman::com::IUnknown::iid() || iid == ICalc::iid()) {
            *object = static_cast<ICalc *>(this);
            AddRef();
            return folioman::com::kOk;
        }
        *object = nullptr;
        return folioman::com::kNoInterface;
    }
    quint32 AddRef() override { return addRef(); }
    quint32 Release() override { return release(); }
    int Add(int a, int b) override { return a + b; }
    int LiveObjects() override { return liveObjects; }

private:
    ~Calc() { --liveObjects; }
};

} // namespace

extern "C" Q_DECL_EXPORT folioman::com::HResult DllGetClassObject(const QUuid *clsid, const QUuid *iid,
                                                                  void **object)
{
    using namespace folioman::com;
    if (!object || !clsid || !iid)
        return kPointer;
    *object = nullptr;
    if (*clsid != calcClassId())
        return kClassNotAvailable;
    auto *factory = new ClassFactory<Calc>;
    const HResult r = factory->QueryInterface(*iid, object);
    factory->Release();
    return r;
}

extern "C" Q_DECL_EXPORT int TestClassLibLiveObjects()
{
    return liveObjects;
}
