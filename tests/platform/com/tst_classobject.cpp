#include "ClassObject.h"
#include "Error.h"
#include "ICalc.h"
#include "TestSupport.h"

#include <QTest>

using namespace folioman::com;

class TestClassObject : public QObject
{
    Q_OBJECT
private slots:
    void createsWithoutRegistration()
    {
        auto library = loadProgramLibrary("comtestclass.so");
        using LiveFn = int (*)();
        const auto live = reinterpret_cast<LiveFn>(library->resolve("TestClassLibLiveObjects"));
        QVERIFY(live);
        QCOMPARE(live(), 0);
        {
            InterfacePtr<IUnknown> unknown;
            CreateObjectFromDll(calcClassId(), *library, unknown);
            QVERIFY(unknown);
            QCOMPARE(live(), 1);

            InterfacePtr<ICalc> calc = unknown.query<ICalc>();
            QVERIFY(calc);
            QCOMPARE(calc->Add(40, 2), 42);
            // Two references now (unknown and calc): AddRef/Release count them.
            QCOMPARE(calc->AddRef(), 3u);
            QCOMPARE(calc->Release(), 2u);

            void *none = reinterpret_cast<void *>(1);
            QCOMPARE(unknown->QueryInterface(IClassFactory::iid(), &none), kNoInterface);
            QVERIFY(!none);
            unknown.reset();
            QCOMPARE(live(), 1); // calc still holds it
        }
        QCOMPARE(live(), 0); // the last Release freed the object
    }

    void factoryByInterfaceId()
    {
        auto library = loadProgramLibrary("comtestclass.so");
        const auto get = reinterpret_cast<DllGetClassObjectFunction>(library->resolve("DllGetClassObject"));
        QVERIFY(get);
        const QUuid clsid = calcClassId();
        const QUuid factoryIid = IClassFactory::iid();
        InterfacePtr<IClassFactory> factory;
        QCOMPARE(get(&clsid, &factoryIid, factory.put()), kOk);
        InterfacePtr<IUnknown> object;
        // Aggregation is refused; an interface the class lacks leaves the out empty.
        QCOMPARE(factory->CreateInstance(factory.get(), IUnknown::iid(), object.put()), kNoAggregation);
        QVERIFY(!object);
        QCOMPARE(factory->CreateInstance(nullptr, IClassFactory::iid(), object.put()), kNoInterface);
        QVERIFY(!object);
        InterfacePtr<ICalc> calc;
        QCOMPARE(factory->CreateInstance(nullptr, ICalc::iid(), calc.put()), kOk);
        QCOMPARE(calc->LiveObjects(), 1);
    }

    void unknownClassIsAnError()
    {
        auto library = loadProgramLibrary("comtestclass.so");
        InterfacePtr<IUnknown> object;
        try {
            CreateObjectFromDll(QUuid::createUuid(), *library, object);
            QFAIL("no error");
        } catch (const folioman::Error &e) {
            QVERIFY2(e.text().contains("has no class"), qPrintable(e.text()));
        }
        QVERIFY(!object);
    }

    void missingExportLeavesOutEmpty()
    {
        auto library = loadProgramLibrary("comnoexport.so");
        InterfacePtr<IUnknown> object;
        CreateObjectFromDll(calcClassId(), *library, object);
        QVERIFY(!object);
    }

    void missingLibraryIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(folioman::Error, loadProgramLibrary("no-such-library.so"));
    }
};

FOLIOMAN_TEST_MAIN(TestClassObject)
#include "tst_classobject.moc"
