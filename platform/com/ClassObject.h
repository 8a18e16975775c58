#pragma once
// In-process class objects: a library exports
//     extern "C" HResult DllGetClassObject(const QUuid *clsid, const QUuid *iid, void **object)
// that hands out the class factory of a class, and the factory creates the objects. Objects
// are reference counted (AddRef/Release) and answer their interfaces by interface id
// (QueryInterface). Nothing is registered: the caller loads the library by file name.
// Caller and library are built with the same compiler and the same Qt, so interfaces are
// plain C++ abstract classes.
#include <QLibrary>
#include <QUuid>

#include <atomic>
#include <memory>
#include <utility>

namespace folioman::com {

using HResult = qint32;
inline constexpr HResult kOk = 0;
inline constexpr HResult kNoInterface = HResult(0x80004002u);
inline constexpr HResult kPointer = HResult(0x80004003u);
inline constexpr HResult kFail = HResult(0x80004005u);
inline constexpr HResult kNoAggregation = HResult(0x80040110u);
inline constexpr HResult kClassNotAvailable = HResult(0x80040111u);
inline constexpr HResult kOutOfMemory = HResult(0x8007000Eu);
inline bool failed(HResult r) { return r < 0; }

class IUnknown
{
public:
    static QUuid iid() { return QUuid(0x00000000, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46); }
    virtual HResult QueryInterface(const QUuid &iid, void **object) = 0;
    virtual quint32 AddRef() = 0;
    virtual quint32 Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown
{
public:
    static QUuid iid() { return QUuid(0x00000001, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46); }
    // outer must be null: objects cannot be aggregated.
    virtual HResult CreateInstance(IUnknown *outer, const QUuid &iid, void **object) = 0;
    virtual HResult LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

using DllGetClassObjectFunction = HResult (*)(const QUuid *clsid, const QUuid *iid, void **object);

// Holds one reference to an interface.
template <class T>
class InterfacePtr
{
public:
    InterfacePtr() = default;
    ~InterfacePtr() { reset(); }
    InterfacePtr(const InterfacePtr &o) : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
    InterfacePtr(InterfacePtr &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    InterfacePtr &operator=(InterfacePtr o) noexcept { std::swap(m_p, o.m_p); return *this; }

    // Takes over a reference the caller already holds (what QueryInterface handed out).
    static InterfacePtr adopt(T *p) { InterfacePtr r; r.m_p = p; return r; }

    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset() { if (T *p = std::exchange(m_p, nullptr)) p->Release(); }
    void **put() { reset(); return reinterpret_cast<void **>(&m_p); } // for out parameters

    // The object's interface I (with its own reference), empty when it has none.
    template <class I>
    InterfacePtr<I> query() const
    {
        InterfacePtr<I> r;
        if (m_p && failed(m_p->QueryInterface(I::iid(), r.put())))
            r.reset();
        return r;
    }

private:
    T *m_p = nullptr;
};

// Asks the library's DllGetClassObject for the class factory of `clsid` and lets it create an
// object without outer object, answered as IUnknown in `object`. When the library has no such
// export, `object` stays empty. Throws folioman::Error when the factory refuses the class or
// the creation.
void CreateObjectFromDll(const QUuid &clsid, QLibrary &library, InterfacePtr<IUnknown> &object);

// Loads a library of the program folder by its file name ("update.so"). Throws
// folioman::Error when it does not load.
std::unique_ptr<QLibrary> loadProgramLibrary(const QString &fileName);

// ---- for libraries that serve classes -------------------------------------------------------

// Reference counting for an implementation; the last Release deletes the object.
template <class Derived>
class RefCounted
{
public:
    quint32 addRef() { return ++m_refs; }
    quint32 release()
    {
        const quint32 left = --m_refs;
        if (left == 0)
            delete static_cast<Derived *>(this);
        return left;
    }

private:
    std::atomic<quint32> m_refs{1};
};

// The class factory of a class T that implements IUnknown (and its own interfaces) and has a
// default constructor; a new object per CreateInstance.
template <class T>
class ClassFactory final : public IClassFactory, private RefCounted<ClassFactory<T>>
{
    friend class RefCounted<ClassFactory<T>>;

public:
    HResult QueryInterface(const QUuid &iid, void **object) override
    {
        if (!object)
            return kPointer;
        if (iid == IUnknown::iid() || iid == IClassFactory::iid()) {
            *object = static_cast<IClassFactory *>(this);
            AddRef();
            return kOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    quint32 AddRef() override { return this->addRef(); }
    quint32 Release() override { return this->release(); }

    HResult CreateInstance(IUnknown *outer, const QUuid &iid, void **object) override
    {
        if (!object)
            return kPointer;
        *object = nullptr;
        if (outer)
            return kNoAggregation;
        T *instance = new (std::nothrow) T;
        if (!instance)
            return kOutOfMemory;
        const HResult r = instance->QueryInterface(iid, object);
        instance->Release(); // the query holds the only reference now (or none on failure)
        return r;
    }
    HResult LockServer(bool) override { return kOk; }

private:
    ~ClassFactory() = default;
};

} // namespace folioman::com
