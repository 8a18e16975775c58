// split() of the shearfn library, called directly the way the server calls it.
#include "TestSupport.h"
#include "UdfCall.h"

#include <QCoreApplication>
#include <QTest>

using namespace folioman::test;

namespace {
const QByteArray kUsage = "split() usage: split(string,index [,Delimiter])";
QVariant sqlNull()
{
    return QVariant();
}
} // namespace

class TestShearfn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(fn.isLoaded(), qPrintable(fn.errorString()));
    }

    void pieces_data()
    {
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QVariant>("expected"); // a null QVariant: SQL NULL

        QTest::newRow("middle") << QVariantList{"a,b,c", 1} << QVariant("b");
        QTest::newRow("first") << QVariantList{"a,b,c", 0} << QVariant("a");
        QTest::newRow("run of delimiters counts once") << QVariantList{"a,,,b", 1} << QVariant("b");
        QTest::newRow("past the end") << QVariantList{"a,b", 2} << sqlNull();
        QTest::newRow("negative index") << QVariantList{"a,b", -1} << sqlNull();
        QTest::newRow("leading delimiter: no pieces") << QVariantList{",a,b", 0} << sqlNull();
        QTest::newRow("trailing delimiter") << QVariantList{"a,b,", 1} << QVariant("b");
        QTest::newRow("empty text") << QVariantList{"", 0} << sqlNull();
        QTest::newRow("only blanks") << QVariantList{" \t ", 0} << sqlNull();
        QTest::newRow("outer blanks removed first")
            << QVariantList{"  x;y  ", 1, ";"} << QVariant("y");
        QTest::newRow("inner blanks kept") << QVariantList{" a b , c ", 0} << QVariant("a b ");
        QTest::newRow("control characters at the ends")
            << QVariantList{"\t\r\na,b\r\n", 1} << QVariant("b");
        QTest::newRow("empty delimiter means comma") << QVariantList{"x;y", 1, ""} << sqlNull();
        QTest::newRow("control delimiter means comma")
            << QVariantList{"a\tb,c", 1, "\t"} << QVariant("c");
        QTest::newRow("first delimiter character only")
            << QVariantList{"a,b;c", 1, ",;"} << QVariant("b;c");
        QTest::newRow("blank as delimiter") << QVariantList{"a  b c", 2, " "} << QVariant("c");
        QTest::newRow("chinese text") << QVariantList{"张三,李四,王五", 2} << QVariant("王五");
        // 亅 is 0x81 0x7C in GBK: its second byte is the vertical bar.
        QTest::newRow("bar inside a GBK character")
            << QVariantList{"亅|亅亅|x", 1, "|"} << QVariant("亅亅");
        QTest::newRow("at sign") << QVariantList{"丂@丂", 0, "@"} << QVariant("丂");
        QTest::newRow("chinese delimiter")
            << QVariantList{"甲，乙，丙", 2, "，"} << QVariant("丙");
        QTest::newRow("chinese delimiter, first character only")
            << QVariantList{"甲，乙、丙", 1, "，、"} << QVariant("乙、丙");
        // A delimiter byte that is not a character of its own never matches inside one: 0xB8
        // is the middle byte of 中 (E4 B8 AD).
        QTest::newRow("stray byte never cuts a character")
            << QVariantList{"中x国", 0, QByteArray("\xB8")} << QVariant("中x国");
        QTest::newRow("characters outside GBK kept")
            << QVariantList{"a𠀀b,😀", 0} << QVariant("a𠀀b");
        QTest::newRow("emoji piece") << QVariantList{"a𠀀b,😀", 1} << QVariant("😀");
        QTest::newRow("emoji delimiter") << QVariantList{"x😀y", 1, "😀"} << QVariant("y");
        QTest::newRow("bytes that are not UTF-8 pass through")
            << QVariantList{QByteArray("\xFF\xFE,b"), 0} << QVariant(QByteArray("\xFF\xFE"));
        // The low 32 bits of these are 1 and 0: the whole 64-bit index counts.
        QTest::newRow("index 2^32+1") << QVariantList{"a,b", 4294967297LL} << sqlNull();
        QTest::newRow("index 2^32") << QVariantList{"a,b", 4294967296LL} << sqlNull();
        QTest::newRow("index -2^63")
            << QVariantList{"a,b", std::numeric_limits<qlonglong>::min()} << sqlNull();
        QTest::newRow("number as text") << QVariantList{12345, 0} << QVariant("12345");
        QTest::newRow("text index with three arguments")
            << QVariantList{"a,b,c", "2", ","} << QVariant("c");
        QTest::newRow("real index with three arguments")
            << QVariantList{"a,b,c", 0.9, ","} << QVariant("b");
        QTest::newRow("NULL text") << QVariantList{sqlNull(), 0} << sqlNull();
        QTest::newRow("NULL delimiter") << QVariantList{"a,b", 0, sqlNull()} << sqlNull();
    }
    void pieces()
    {
        QFETCH(QVariantList, args);
        QFETCH(QVariant, expected);
        compareCall(fn, args, expected);
    }

    void refused_data()
    {
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("one argument") << QVariantList{"a,b"};
        QTest::newRow("four arguments") << QVariantList{"a,b", 0, ",", 1};
        QTest::newRow("text index") << QVariantList{"a,b", "1"};
        QTest::newRow("real index") << QVariantList{"a,b", 1.5};
        QTest::newRow("integer delimiter") << QVariantList{"a,b", 1, 2};
        QTest::newRow("real delimiter") << QVariantList{"a,b", 1, 2.5};
    }
    void refused()
    {
        QFETCH(QVariantList, args);
        compareRefused(fn, args, kUsage);
    }

    void initAsksForTypes()
    {
        UdfFunction::Instance three(fn, {12345, "1", ","}, false);
        QVERIFY(!three.refused());
        QCOMPARE(three.types(),
                 (QList<UdfType>{UdfType::String, UdfType::Integer, UdfType::String}));
    }

    // Up to 255 bytes the piece goes into the server's buffer; beyond, the instance keeps it
    // until the next call, which replaces it.
    void longPieces()
    {
        const QByteArray fits(255, 'x');
        const QByteArray longer = QByteArray("长").repeated(100); // 300 bytes
        UdfFunction::Instance rows(fn, {QVariant(), 0}, false);
        QVERIFY(!rows.refused());
        for (int round = 0; round < 2; ++round) {
            UdfOutcome out = rows.row({fits + ",y", 0});
            QCOMPARE(out.value, fits);
            QVERIFY(out.inServerBuffer);
            out = rows.row({"y," + fits + "x", 1});
            QCOMPARE(out.value, fits + "x");
            QVERIFY(!out.inServerBuffer);
            out = rows.row({"y," + longer + "," + fits, 1});
            QCOMPARE(out.value, longer);
            QVERIFY(!out.inServerBuffer);
            out = rows.row({longer + "x,y", 0});
            QCOMPARE(out.value, longer + "x");
            out = rows.row({"a,b", 5});
            QVERIFY(out.isNull);
        }
    }

private:
    UdfFunction fn{"shearfn.so", "split"};
};

FOLIOMAN_TEST_MAIN(TestShearfn)
#include "tst_shearfn.moc"
