#include "TestSupport.h"
#include "Variants.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTest>

using namespace folioman::kit;

namespace {

QVariant list(std::initializer_list<QVariant> items)
{
    return QVariant(QVariantList(items));
}

} // namespace

class TestVariants : public QObject
{
    Q_OBJECT
private slots:
    void varTypeName_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("string") << 256 << "string";
        QTest::newRow("default") << 0 << "Default";
        QTest::newRow("null") << 1 << "Null";
        QTest::newRow("integer") << 3 << "Integer";
        QTest::newRow("boolean") << 11 << "Boolean";
        QTest::newRow("int64") << 20 << "Int64";
        QTest::newRow("above 20") << 21 << "21";
        QTest::newRow("array of variant") << (0x2000 | 12) << "Array of Variant";
        QTest::newRow("array of integer") << (0x2000 | 3) << "Array of Integer";
        QTest::newRow("array of string code") << (0x2000 | 256) << "Array of 256";
    }
    void varTypeName()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QCOMPARE(VarTypeName(code), name);
    }

    void variantToStr_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("withType");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << false << "";
        QTest::newRow("null typed") << QVariant() << true << "{Null}";
        QTest::newRow("integer typed") << QVariant(5) << true << "5{Integer}";
        QTest::newRow("text typed") << QVariant(QStringLiteral("档案")) << true << "档案{OleStr}";
        QTest::newRow("bytes typed") << QVariant(QByteArray("ab")) << true << "ab{string}";
        QTest::newRow("int64") << QVariant(qint64(1) << 40) << true << "1099511627776{Int64}";
        QTest::newRow("double") << QVariant(2.5) << false << "2.5";
        QTest::newRow("boolean") << QVariant(true) << false << "True";
        QTest::newRow("date time") << QVariant(QDateTime(QDate(2016, 1, 2), QTime(3, 4, 5, 6))) << false
                                   << "2016-01-02 03:04:05.006";
        QTest::newRow("date") << QVariant(QDate(2016, 1, 2)) << true << "2016-01-02 00:00:00.000{Date}";
        QTest::newRow("time") << QVariant(QTime(13, 0)) << false << "1899-12-30 13:00:00.000";
        QTest::newRow("error") << QVariant::fromValue(VariantError{0x80020004u}) << true
                               << "Error($80020004){Error}";
        QTest::newRow("array") << list({1, 2, 3}) << true << "1,2,3{Array of Variant}";
        QTest::newRow("matrix") << list({list({1, 2}), list({3, 4})}) << false << "\r[1,2]\r[3,4]";
    }
    void variantToStr()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, withType);
        QFETCH(QString, text);
        QCOMPARE(VariantToStr(value, withType), text);
    }

    void variantToText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("elemSep");
        QTest::addColumn<QString>("rowSep");
        QTest::addColumn<QString>("text");
        QTest::newRow("one dimension") << list({1, 2, 3}) << "," << "" << "1,2,3";
        QTest::newRow("two dimensions") << list({list({1, 2}), list({3, 4})}) << "," << ";"
                                        << ";[1,2];[3,4]";
        QTest::newRow("list separator") << list({1, 2}) << "" << "" << "1,2";
        QTest::newRow("empty array") << list({}) << "," << ";" << "";
        QTest::newRow("empty elements") << list({QString(), QString()}) << "|" << "" << "|";
        QTest::newRow("empty rows") << list({list({}), list({})}) << "," << ";" << ";[];[]";
        QTest::newRow("rows of unequal length are elements")
            << list({list({1, 2}), list({3})}) << ";" << "" << "1,2;3";
        QTest::newRow("three dimensions")
            << list({list({list({1}), list({2})}), list({list({3}), list({4})})}) << "," << ";"
            << "Array Dim=3";
        QTest::newRow("not an array") << QVariant(QStringLiteral("x")) << "," << ";" << "x";
    }
    void variantToText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, elemSep);
        QFETCH(QString, rowSep);
        QFETCH(QString, text);
        QCOMPARE(VariantToText(value, elemSep.isEmpty() ? QChar() : elemSep[0],
                               rowSep.isEmpty() ? QChar() : rowSep[0]),
                 text);
    }

    void dimensions()
    {
        QCOMPARE(VariantDimensions(QVariant(1)), 0);
        QCOMPARE(VariantDimensions(list({1})), 1);
        QCOMPARE(VariantDimensions(list({list({1, 2}), list({3, 4}), list({5, 6})})), 2);
        QCOMPARE(VariantType(QVariant::fromValue(qint16(1))), 2);
        QCOMPARE(VariantType(QVariant::fromValue(nullptr)), 1);
    }
};

FOLIOMAN_TEST_MAIN(TestVariants)
#include "tst_variants.moc"
