// pycode() of the initialsfn library, called directly the way the server calls it.
#include "TestSupport.h"
#include "UdfCall.h"

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace folioman::test;

namespace {
const QByteArray kUsage = "pycode() usage: pycode(string[,count])";
}

class TestInitialsfn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(fn.isLoaded(), qPrintable(fn.errorString()));
    }

    void initials_data()
    {
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QVariant>("expected"); // a null QVariant: SQL NULL

        QTest::newRow("name") << QVariantList{"张三"} << QVariant("ZS");
        QTest::newRow("letters kept") << QVariantList{"张三abc"} << QVariant("ZSabc");
        QTest::newRow("blanks") << QVariantList{" 李 四 "} << QVariant("L S");
        QTest::newRow("mixed") << QVariantList{"Hello 世界 2024"} << QVariant("Hello SJ 2024");
        // First and last character of every letter's range, in letter order.
        QTest::newRow("range ends")
            << QVariantList{"啊澳芭怖擦错搭堕蛾贰发咐噶过哈祸击骏喀阔垃络妈穆拿诺哦沤啪瀑期群"
                            "然弱撒所塌唾挖误昔迅压孕匝座"}
            << QVariant("AABBCCDDEEFFGGHHJJKKLLMMNNOOPPQQRRSSTTWWXXYYZZ");
        QTest::newRow("哦 reads o") << QVariantList{"哦"} << QVariant("O");
        QTest::newRow("level 2 dropped") << QVariantList{"亍a丌"} << QVariant("a");
        QTest::newRow("GB2312 symbols dropped") << QVariantList{"张、三，。"} << QVariant("ZS");
        QTest::newRow("ideographic blank dropped") << QVariantList{"张\u3000三"} << QVariant("ZS");
        QTest::newRow("GBK extension kept") << QVariantList{"張三"} << QVariant("張S");
        QTest::newRow("GBK single byte kept") << QVariantList{"€5"} << QVariant("€5");
        QTest::newRow("outside GBK kept") << QVariantList{"𠀀三😀한"} << QVariant("𠀀S😀한");
        QTest::newRow("bytes that are not UTF-8")
            << QVariantList{QByteArray("a\xFF\xB8z")} << QVariant(QByteArray("a\xFF\xB8z"));
        QTest::newRow("control characters trimmed")
            << QVariantList{"\t张三\r\n"} << QVariant("ZS");
        QTest::newRow("empty") << QVariantList{""} << QVariant("");
        QTest::newRow("NULL") << QVariantList{QVariant()} << QVariant();
        QTest::newRow("number") << QVariantList{42} << QVariant("42");

        QTest::newRow("count cuts") << QVariantList{"张三丰", 2} << QVariant("ZS");
        QTest::newRow("count beyond length") << QVariantList{"ab", 5} << QVariant("ab");
        QTest::newRow("count equal to length") << QVariantList{"张三", 2} << QVariant("ZS");
        QTest::newRow("count 0: no cut") << QVariantList{"张三", 0} << QVariant("ZS");
        QTest::newRow("negative count empties") << QVariantList{"张三", -1} << QVariant("");
        QTest::newRow("NULL count: no cut")
            << QVariantList{"张三丰", sqlIntNull()} << QVariant("ZSF");
        QTest::newRow("blank at the cut removed")
            << QVariantList{"李 四", 2} << QVariant("L");
        QTest::newRow("NULL text with count") << QVariantList{QVariant(), 3} << QVariant();
        // GBK byte measure: 張 takes two bytes; the cut never splits it.
        QTest::newRow("double-byte kept whole") << QVariantList{"張三", 2} << QVariant("張");
        QTest::newRow("double-byte not split") << QVariantList{"a張三", 2} << QVariant("a");
        QTest::newRow("double-byte fits") << QVariantList{"a張三", 3} << QVariant("a張");
        QTest::newRow("outside GBK counts one") << QVariantList{"😀三", 1} << QVariant("😀");
        // The low 32 bits of these are -1, 0 and 2: the whole 64-bit count counts.
        QTest::newRow("count 2^32-1") << QVariantList{"张三", 4294967295LL} << QVariant("ZS");
        QTest::newRow("count 2^32") << QVariantList{"张三", 4294967296LL} << QVariant("ZS");
        QTest::newRow("count 2^32+2") << QVariantList{"张三丰", 4294967298LL} << QVariant("ZSF");
        QTest::newRow("count -2^63")
            << QVariantList{"张三", std::numeric_limits<qlonglong>::min()} << QVariant("");
    }
    void initials()
    {
        QFETCH(QVariantList, args);
        QFETCH(QVariant, expected);
        compareCall(fn, args, expected);
    }

    void refused_data()
    {
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("no argument") << QVariantList{};
        QTest::newRow("three arguments") << QVariantList{"x", 1, 2};
        QTest::newRow("text count") << QVariantList{"x", "y"};
        QTest::newRow("real count") << QVariantList{"x", 1.5};
        QTest::newRow("NULL literal count (a string)") << QVariantList{"x", QVariant()};
    }
    void refused()
    {
        QFETCH(QVariantList, args);
        compareRefused(fn, args, kUsage);
    }

    void initAsksForText()
    {
        UdfFunction::Instance inst(fn, {42, 3}, false);
        QVERIFY(!inst.refused());
        QCOMPARE(inst.types(), (QList<UdfType>{UdfType::String, UdfType::Integer}));
    }

    // Up to 255 bytes the result goes into the server's buffer; beyond, the instance keeps it
    // until the next call, which replaces it.
    void longResults()
    {
        UdfFunction::Instance rows(fn, {QVariant()}, false);
        QVERIFY(!rows.refused());
        for (int round = 0; round < 2; ++round) {
            UdfOutcome out = rows.row({QByteArray("张").repeated(255)});
            QCOMPARE(out.value, QByteArray(255, 'Z'));
            QVERIFY(out.inServerBuffer);
            out = rows.row({QByteArray("张").repeated(256)});
            QCOMPARE(out.value, QByteArray(256, 'Z'));
            QVERIFY(!out.inServerBuffer);
            out = rows.row({QByteArray("张").repeated(300)});
            QCOMPARE(out.value, QByteArray(300, 'Z'));
            QVERIFY(!out.inServerBuffer);
            out = rows.row({QByteArray("張").repeated(100)}); // 300 bytes passed through
            QCOMPARE(out.value, QByteArray("張").repeated(100));
            QVERIFY(!out.inServerBuffer);
            out = rows.row({QVariant()});
            QVERIFY(out.isNull);
        }
    }

    // The server calls from several threads at once, each with its own instance; the first
    // calls race to build the shared character table.
    void concurrentInstances()
    {
        UdfFunction fresh("initialsfn.so", "pycode");
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&fresh, &wrong, t] {
                UdfFunction::Instance inst(fresh, {QVariant(), 0}, false);
                for (int i = 0; i < 2000; ++i) {
                    const UdfOutcome out = inst.row({"张三丰 abc 李四", (i + t) % 12});
                    const QByteArray full("ZSF abc LS");
                    const int cut = (i + t) % 12;
                    const QByteArray want =
                        (cut == 0 || cut >= full.size()) ? full : full.left(cut).trimmed();
                    if (out.value != want)
                        ++wrong;
                }
            });
        }
        for (std::thread &th : threads)
            th.join();
        QCOMPARE(wrong.load(), 0);
    }

private:
    UdfFunction fn{"initialsfn.so", "pycode"};
};

FOLIOMAN_TEST_MAIN(TestInitialsfn)
#include "tst_initialsfn.moc"
