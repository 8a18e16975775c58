// split() and pycode() in the suite's own embedded server, started as vaultkeeper starts it:
// registered with CREATE FUNCTION from the program folder's plugin folder, called from SQL over
// the suite's utf8mb4 connection.
#include "Connection.h"
#include "EmbeddedServer.h"
#include "SqlError.h"
#include "Paths.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

using namespace folioman;
using namespace folioman::mysql;
using data::DataPacket;
using data::FieldType;

namespace {

const QByteArray kSplitUsage = "split() usage: split(string,index [,Delimiter])";
const QByteArray kPycodeUsage = "pycode() usage: pycode(string[,count])";

// The functions answer binary strings, which the packet carries as QByteArray.
QVariant bytes(const char *utf8)
{
    return QVariant(QByteArray(utf8));
}

} // namespace

class TestUdfSql : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY_THROWS_NO_EXCEPTION(EmbeddedServer::start(win::programDir(), test::stateDir() + "/data"));
        QVERIFY_THROWS_NO_EXCEPTION(db = openConnection(QString()));
        QVERIFY_THROWS_NO_EXCEPTION(db->run("CREATE FUNCTION split RETURNS STRING SONAME 'shearfn.so'"));
        QVERIFY_THROWS_NO_EXCEPTION(db->run("CREATE FUNCTION pycode RETURNS STRING SONAME 'initialsfn.so'"));
        QVERIFY_THROWS_NO_EXCEPTION(db->run("CREATE DATABASE folioman; USE folioman"));
    }
    void cleanupTestCase()
    {
        db.reset();
        EmbeddedServer::stop();
    }

    void registered()
    {
        DataPacket p;
        QVERIFY_THROWS_NO_EXCEPTION(p = db->query("SELECT name, dl, ret FROM mysql.func ORDER BY name"));
        QCOMPARE(p.rows, (QList<data::Row>{{QString("pycode"), QString("initialsfn.so"), 0},
                                           {QString("split"), QString("shearfn.so"), 0}}));
    }

    // The server types what a function library answers as binary whatever its arguments;
    // CONVERT makes it text.
    void resultsAreBinary()
    {
        DataPacket p;
        QVERIFY_THROWS_NO_EXCEPTION(p = db->query("SELECT split('甲，乙', 1, '，'), pycode('张三', 1),"
                                                  " split(NULL, 0), CONVERT(pycode('张三') USING utf8mb4)"));
        QCOMPARE(p.fields.size(), 4);
        QCOMPARE(p.fields[0].type, FieldType::Blob);
        QCOMPARE(p.fields[1].type, FieldType::Blob);
        QCOMPARE(p.fields[2].type, FieldType::Blob);
        QCOMPARE(p.fields[3].type, FieldType::String);
        QCOMPARE(p.rows, (QList<data::Row>{{bytes("乙"), bytes("Z"), QVariant(), QString("ZS")}}));
    }

    void values_data()
    {
        QTest::addColumn<QByteArray>("expression");
        QTest::addColumn<QVariant>("expected"); // a null QVariant: SQL NULL

        QTest::newRow("split middle") << QByteArray("split('a,b,c', 1)") << bytes("b");
        QTest::newRow("split run") << QByteArray("split('a,,,b', 1)") << bytes("b");
        QTest::newRow("split past end") << QByteArray("split('a,b', 2)") << QVariant();
        QTest::newRow("split negative") << QByteArray("split('a,b', -1)") << QVariant();
        QTest::newRow("split leading delimiter") << QByteArray("split(',a,b', 0)") << QVariant();
        QTest::newRow("split outer blanks")
            << QByteArray("split('  x;y  ', 1, ';')") << bytes("y");
        QTest::newRow("split empty delimiter") << QByteArray("split('x;y', 1, '')") << QVariant();
        QTest::newRow("split first delimiter character")
            << QByteArray("split('a,b', 1, ',;')") << bytes("b");
        QTest::newRow("split bar inside GBK character")
            << QByteArray("split('亅|亅亅|x', 1, '|')") << bytes("亅亅");
        QTest::newRow("split chinese delimiter")
            << QByteArray("split('甲，乙，丙', 2, '，')") << bytes("丙");
        QTest::newRow("split chinese delimiter, middle")
            << QByteArray("split('甲，乙，丙', 1, '，')") << bytes("乙");
        QTest::newRow("split outside GBK") << QByteArray("split('a𠀀b,😀', 1)") << bytes("😀");
        QTest::newRow("split 64-bit index")
            << QByteArray("split('a,b', 4294967297)") << QVariant();
        QTest::newRow("split text index, three arguments")
            << QByteArray("split('a,b,c', '2', ',')") << bytes("c");
        QTest::newRow("split real index, three arguments")
            << QByteArray("split('a,b,c', 1.4, ',')") << bytes("b");
        QTest::newRow("split NULL text") << QByteArray("split(NULL, 0)") << QVariant();
        QTest::newRow("split number") << QByteArray("split(12345, 0)") << bytes("12345");
        QTest::newRow("split piece of 300 bytes")
            << QByteArray("split(CONCAT('x,', REPEAT('长', 100), ',y'), 1)")
            << QVariant(QByteArray("长").repeated(100));

        QTest::newRow("pycode name") << QByteArray("pycode('张三')") << bytes("ZS");
        QTest::newRow("pycode letters") << QByteArray("pycode('张三abc')") << bytes("ZSabc");
        QTest::newRow("pycode blanks") << QByteArray("pycode(' 李 四 ')") << bytes("L S");
        QTest::newRow("pycode mixed")
            << QByteArray("pycode('Hello 世界 2024')") << bytes("Hello SJ 2024");
        QTest::newRow("pycode 啊") << QByteArray("pycode('啊')") << bytes("A");
        QTest::newRow("pycode 澳") << QByteArray("pycode('澳')") << bytes("A");
        QTest::newRow("pycode 芭") << QByteArray("pycode('芭')") << bytes("B");
        QTest::newRow("pycode 诺") << QByteArray("pycode('诺')") << bytes("N");
        QTest::newRow("pycode 哦") << QByteArray("pycode('哦')") << bytes("O");
        QTest::newRow("pycode 沤") << QByteArray("pycode('沤')") << bytes("O");
        QTest::newRow("pycode 啪") << QByteArray("pycode('啪')") << bytes("P");
        QTest::newRow("pycode 匝") << QByteArray("pycode('匝')") << bytes("Z");
        QTest::newRow("pycode 座") << QByteArray("pycode('座')") << bytes("Z");
        QTest::newRow("pycode level 2") << QByteArray("pycode('亍a丌')") << bytes("a");
        QTest::newRow("pycode symbols") << QByteArray("pycode('张、三，')") << bytes("ZS");
        QTest::newRow("pycode GBK extension") << QByteArray("pycode('張三')") << bytes("張S");
        QTest::newRow("pycode outside GBK") << QByteArray("pycode('𠀀三😀')") << bytes("𠀀S😀");
        QTest::newRow("pycode NULL") << QByteArray("pycode(NULL)") << QVariant();
        QTest::newRow("pycode count") << QByteArray("pycode('张三丰', 2)") << bytes("ZS");
        QTest::newRow("pycode count beyond") << QByteArray("pycode('ab', 5)") << bytes("ab");
        QTest::newRow("pycode count 0") << QByteArray("pycode('张三', 0)") << bytes("ZS");
        QTest::newRow("pycode negative count") << QByteArray("pycode('张三', -1)") << bytes("");
        QTest::newRow("pycode NULL count")
            << QByteArray("pycode('张三丰', CAST(NULL AS SIGNED))") << bytes("ZSF");
        QTest::newRow("pycode count never splits")
            << QByteArray("pycode('a張三', 2)") << bytes("a");
        QTest::newRow("pycode 64-bit count")
            << QByteArray("pycode('张三', 4294967295)") << bytes("ZS");
        QTest::newRow("pycode 300 bytes")
            << QByteArray("pycode(REPEAT('张', 300))") << QVariant(QByteArray(300, 'Z'));
        // As text the result compares without regard to case.
        QTest::newRow("result as text")
            << QByteArray("CONVERT(pycode('张三') USING utf8mb4) = 'zs'") << QVariant(qint64(1));
    }
    void values()
    {
        QFETCH(QByteArray, expression);
        QFETCH(QVariant, expected);
        DataPacket p;
        QVERIFY_THROWS_NO_EXCEPTION(p = db->query("SELECT " + expression));
        QCOMPARE(p.rows.size(), 1);
        QCOMPARE(p.rows[0].value(0), expected);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("expression");
        QTest::addColumn<QByteArray>("usage");
        QTest::newRow("split one argument") << QByteArray("split('a,b')") << kSplitUsage;
        QTest::newRow("split four arguments")
            << QByteArray("split('a,b', 0, ',', 1)") << kSplitUsage;
        QTest::newRow("split text index") << QByteArray("split('a,b', '1')") << kSplitUsage;
        QTest::newRow("split real index") << QByteArray("split('a,b', 1.5)") << kSplitUsage;
        QTest::newRow("split integer delimiter") << QByteArray("split('a,b', 1, 2)") << kSplitUsage;
        QTest::newRow("pycode no argument") << QByteArray("pycode()") << kPycodeUsage;
        QTest::newRow("pycode three arguments") << QByteArray("pycode('x', 1, 2)") << kPycodeUsage;
        QTest::newRow("pycode text count") << QByteArray("pycode('x', 'y')") << kPycodeUsage;
        QTest::newRow("pycode real count") << QByteArray("pycode('x', 1.5)") << kPycodeUsage;
        // A bare NULL is a string to the server, not an integer.
        QTest::newRow("pycode NULL literal count") << QByteArray("pycode('x', NULL)") << kPycodeUsage;
    }
    void refused()
    {
        QFETCH(QByteArray, expression);
        QFETCH(QByteArray, usage);
        QString error;
        try {
            db->query("SELECT " + expression);
        } catch (const SqlError &e) {
            error = e.text();
        }
        QVERIFY2(error.toUtf8().contains(usage), qPrintable(error));
    }

    // Column arguments are read row by row: NULL values, counts and delimiters per row.
    void columns()
    {
        QVERIFY_THROWS_NO_EXCEPTION(
            db->run("CREATE TABLE cases (id INT PRIMARY KEY, txt VARCHAR(400), idx BIGINT,"
                    " delim VARCHAR(4), cnt INT) CHARACTER SET utf8mb4;"
                    "INSERT INTO cases VALUES"
                    " (1, '张三,李四,王五', 1, '，', 1),"
                    " (2, '甲，乙，丙', 2, '，', NULL),"
                    " (3, NULL, 0, ',', 2),"
                    " (4, 'a,b', NULL, NULL, -1),"
                    " (5, '  哦 欧 ', 0, ' ', 0),"
                    " (6, CONCAT(REPEAT('x', 300), ',y'), 0, ',', 299)"));
        DataPacket p;
        QVERIFY_THROWS_NO_EXCEPTION(p = db->query("SELECT id, split(txt, idx), split(txt, 1, delim),"
                                                  " pycode(txt), pycode(txt, cnt) FROM cases ORDER BY id"));
        const QVariant null;
        const QList<data::Row> expected = {
            {1, bytes("李四"), null, bytes("ZS,LS,WW"), bytes("Z")},
            {2, null, bytes("乙"), bytes("JYB"), bytes("JYB")},
            {3, null, null, null, null},
            {4, null, null, bytes("a,b"), bytes("")},
            {5, bytes("哦 欧"), bytes("欧"), bytes("O O"), bytes("O O")},
            {6, QVariant(QByteArray(300, 'x')), bytes("y"), QVariant(QByteArray(300, 'x') + ",y"),
             QVariant(QByteArray(299, 'x'))},
        };
        QCOMPARE(p.rows, expected);
    }

private:
    std::unique_ptr<Connection> db;
};

FOLIOMAN_TEST_MAIN(TestUdfSql)
#include "tst_udfsql.moc"
