#include "Registry.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

using namespace folioman::win;
using namespace folioman::test;

class TestRegistry : public QObject
{
    Q_OBJECT
private slots:
    void serverRegistration()
    {
        TRegistry reg;
        reg.setRootKey(RootKey::ClassesRoot);
        QVERIFY(!reg.OpenKey("vaultkeeper.DM\\CLSID", false));
        QVERIFY(reg.OpenKey("vaultkeeper.DM\\CLSID", true));
        reg.WriteString("", "{1}");
        QVERIFY(reg.OpenKey("\\CLSID\\{1}\\LocalServer32", true));
        reg.WriteString("", "/opt/folioman/vaultkeeper");

        TRegistry other;
        other.setRootKey(RootKey::ClassesRoot);
        QVERIFY(other.OpenKey("vaultkeeper.dm\\clsid", false));
        QCOMPARE(other.ReadString(""), QString("{1}"));
        QVERIFY(other.KeyExists("\\CLSID\\{1}"));
        const QString text = QString::fromUtf8(readFile(TRegistry::fileName()));
        QVERIFY(text.contains("[HKEY_CLASSES_ROOT\\vaultkeeper.DM\\CLSID]\n@={1}\n"));
        QVERIFY(text.contains("[HKEY_CLASSES_ROOT\\CLSID\\{1}\\LocalServer32]\n@=/opt/folioman/vaultkeeper\n"));

        QVERIFY(other.DeleteKey("\\CLSID\\{1}"));
        QVERIFY(!other.KeyExists("\\CLSID\\{1}\\LocalServer32"));
        QVERIFY(other.KeyExists("\\vaultkeeper.DM"));
    }

    void keysAndValues()
    {
        TRegistry reg;
        reg.setRootKey(RootKey::LocalMachine);
        QVERIFY(reg.OpenKey("Software\\A\\B", true));
        reg.WriteInteger("n", 5);
        QVERIFY(reg.OpenKey("\\Software\\A\\C", true));
        QVERIFY(reg.OpenKey("\\Software\\A", false));
        QCOMPARE(reg.GetKeyNames(), (QStringList{"B", "C"}));
        QVERIFY(reg.OpenKey("B", false));
        QCOMPARE(reg.ReadInteger("n"), 5);
        QVERIFY(reg.DeleteValue("n"));
        QVERIFY(!reg.ValueExists("n"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, reg.ReadInteger("n"));
    }
};

FOLIOMAN_TEST_MAIN(TestRegistry)
#include "tst_registry.moc"
