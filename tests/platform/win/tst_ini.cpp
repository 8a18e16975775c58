#include "IniFile.h"
#include "Gbk.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

using folioman::win::TIniFile;
using namespace folioman::test;

class TestIni : public QObject
{
    Q_OBJECT
private slots:
    void writesLiteralChineseNames()
    {
        const QString path = stateDir() + "/folioman.ini";
        TIniFile ini(path);
        ini.WriteString("系统", "附件", "d:\\attachment\\");
        ini.WriteInteger("系统", "宽度", 1024);
        ini.WriteString("附件", "关联字段", "DocNo");
        // A text editor shows the names as written: plain UTF-8, no escapes.
        QCOMPARE(QString::fromUtf8(readFile(path)),
                 QString("[系统]\n附件=d:\\attachment\\\n宽度=1024\n\n[附件]\n关联字段=DocNo\n"));
    }

    void namesIgnoreCase()
    {
        TIniFile ini(stateDir() + "/case.ini");
        ini.WriteString("System", "Color", "1");
        QCOMPARE(ini.ReadString("SYSTEM", "color", "x"), QString("1"));
        ini.WriteString("system", "COLOR", "2");
        QCOMPARE(ini.ReadSection("System"), QStringList{"Color"});
        QCOMPARE(ini.ReadString("System", "Color", "x"), QString("2"));
    }

    void readsGbkFile()
    {
        const QString path = writeStateFile("old.ini", folioman::win::toGbk("[系统]\n帐号=管理员\n"));
        TIniFile ini(path);
        QCOMPARE(ini.ReadString("系统", "帐号", ""), QString("管理员"));
    }

    void eraseAndDefaults()
    {
        const QString path = writeStateFile("e.ini", "; kept\n[a]\nk=1\nj= 2 \n[b]\nx=y\n");
        TIniFile ini(path);
        QCOMPARE(ini.ReadInteger("a", "j", 0), 2);
        QCOMPARE(ini.ReadInteger("a", "missing", 7), 7);
        QCOMPARE(ini.ReadBool("a", "k", false), true);
        QVERIFY(!ini.ValueExists("a", "missing"));
        ini.DeleteKey("a", "K");
        QVERIFY(!ini.ValueExists("a", "k"));
        ini.EraseSection("B");
        QVERIFY(!ini.SectionExists("b"));
        QCOMPARE(ini.ReadSections(), QStringList{"a"});
        QCOMPARE(QString::fromUtf8(readFile(path)), QString("; kept\n\n[a]\nj=2\n"));
    }

    void secondObjectSeesWrites()
    {
        const QString path = stateDir() + "/shared.ini";
        TIniFile a(path), b(path);
        QCOMPARE(b.ReadString("s", "k", "none"), QString("none"));
        a.WriteString("s", "k", "v1");
        b.WriteString("s", "other", "v2");
        QCOMPARE(a.ReadString("s", "other", ""), QString("v2"));
        QCOMPARE(b.ReadString("s", "k", ""), QString("v1"));
    }

    void rejectsBadKeys()
    {
        TIniFile ini(stateDir() + "/bad.ini");
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ini.WriteString("s", "a=b", "v"));
        ini.WriteString("s", "k", "line1\nline2");
        QCOMPARE(ini.ReadString("s", "k", ""), QString("line1 line2"));
    }
};

FOLIOMAN_TEST_MAIN(TestIni)
#include "tst_ini.moc"
