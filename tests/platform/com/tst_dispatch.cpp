#include "Dispatch.h"
#include "Error.h"
#include "TestObject.h"
#include "TestSupport.h"

#include <QCborArray>
#include <QTest>

#include <limits>

using namespace folioman::com;

class TestDispatch : public QObject
{
    Q_OBJECT
private slots:
    void namesWithoutCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("as declared") << "Add";
        QTest::newRow("lower") << "add";
        QTest::newRow("upper") << "ADD";
        QTest::newRow("mixed") << "aDd";
    }
    void namesWithoutCase()
    {
        QFETCH(QString, name);
        TestObject o;
        QCOMPARE(invokeMethod(&o, name, {2, 3}), QVariant(5));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown name") << "MessageDlg" << QVariantList{} << "Unknown method MessageDlg";
        QTest::newRow("slot is not callable") << "deleteLater" << QVariantList{} << "Unknown method";
        QTest::newRow("too few") << "Add" << QVariantList{1} << "Wrong number of arguments for Add: 1 given, 2 expected";
        QTest::newRow("too many") << "Add" << QVariantList{1, 2, 3} << "3 given";
        QTest::newRow("in after var missing") << "Bump" << QVariantList{1} << "Wrong number of arguments";
        QTest::newRow("out parameters too many") << "Login" << QVariantList{"a", "b", "c", "d", "e"} << "5 given, 4 expected";
        QTest::newRow("not convertible") << "Add" << QVariantList{"x", 2} << "Argument 1 of Add cannot be converted";
        // Numbers that an int parameter cannot hold unchanged are refused, never cut or rounded.
        QTest::newRow("2^31 into int") << "Add" << QVariantList{qint64(1) << 31, 0}
                                       << "Argument 1 of Add cannot be converted from qlonglong to int";
        QTest::newRow("below int") << "Add" << QVariantList{0, -(qint64(1) << 31) - 1} << "Argument 2 of Add";
        QTest::newRow("2^40+5 into int") << "Add" << QVariantList{(qint64(1) << 40) + 5, 0} << "Argument 1 of Add";
        QTest::newRow("1.9 into int") << "Add" << QVariantList{1.9, 0} << "from double to int";
        QTest::newRow("-0.5 into int") << "Add" << QVariantList{0, -0.5} << "Argument 2 of Add";
        QTest::newRow("2^31 as a double") << "Add" << QVariantList{2147483648.0, 0} << "Argument 1 of Add";
        QTest::newRow("infinity into int") << "Add" << QVariantList{qInf(), 0} << "Argument 1 of Add";
        QTest::newRow("nan into int") << "Add" << QVariantList{qQNaN(), 0} << "Argument 1 of Add";
        QTest::newRow("text beyond int") << "Add" << QVariantList{"2147483648", 0} << "Argument 1 of Add";
        QTest::newRow("1.5 into var int") << "Bump" << QVariantList{1.5, 1} << "Argument 1 of Bump";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QVariantList, args);
        QFETCH(QString, message);
        TestObject o;
        try {
            invokeMethod(&o, name, args);
            QFAIL("the call was not refused");
        } catch (const folioman::Error &e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
    }

    void inArgumentsAreConverted()
    {
        TestObject o;
        QCOMPARE(invokeMethod(&o, "Add", {"40", 2.0}), QVariant(42));
        // The ends of the range still arrive whole.
        QCOMPARE(invokeMethod(&o, "Add", {qint64(std::numeric_limits<int>::max()), 0}),
                 QVariant(std::numeric_limits<int>::max()));
        QCOMPARE(invokeMethod(&o, "Add", {qint64(std::numeric_limits<int>::min()), -0.0}),
                 QVariant(std::numeric_limits<int>::min()));
        QCOMPARE(invokeMethod(&o, "Echo", {QVariant()}), QVariant(QString()));
        QCOMPARE(invokeMethod(&o, "Echo", {12}), QVariant(QString("12")));
        QVERIFY(!invokeMethod(&o, "Empty", {}).isValid()); // void: no result
    }

    void outParameters()
    {
        TestObject o;
        QVariantList out{"stale"};
        // Out parameters left out at the end start empty and come back in order.
        QCOMPARE(invokeMethod(&o, "login", {"admin", "secret"}, &out), QVariant(1));
        QCOMPARE(out.size(), 2);
        QCOMPARE(out.at(0), QVariant(QString("folioman")));
        QCOMPARE(out.at(1).toByteArray().size(), 100);
        QCOMPARE(out.at(1).toByteArray().mid(1, 5), QByteArray("admin"));

        // Given explicitly (as placeholders) they are accepted too.
        QCOMPARE(invokeMethod(&o, "Login", {"admin", "secret", QVariant(), QVariant()}, &out), QVariant(1));
        QCOMPARE(out.at(0), QVariant(QString("folioman")));
    }

    void varParameterReadsAndWrites()
    {
        TestObject o;
        QVariantList out;
        QCOMPARE(invokeMethod(&o, "Bump", {41, 1}, &out), QVariant(41));
        QCOMPARE(out, QVariantList{42});
        QCOMPARE(invokeMethod(&o, "Bump", {"7", -7}, &out), QVariant(7));
        QCOMPARE(out, QVariantList{0});
    }

    void methodErrorsPassThrough()
    {
        TestObject o;
        QVariantList out{"kept?"};
        try {
            invokeMethod(&o, "Login", {"admin", "wrong"}, &out);
            QFAIL("no error");
        } catch (const folioman::Error &e) {
            QCOMPARE(e.text(), QString("帐号或密码无效!"));
        }
        QCOMPARE(out, QVariantList{"kept?"}); // a failed call hands back no out values
    }

    void cborValuesPassUnconverted()
    {
        TestObject o;
        const QCborMap table = TestObject::buildTable(3, 2);
        QCOMPARE(invokeMethod(&o, "CountRows", {QVariant::fromValue(QCborValue(table))}), QVariant(qint64(3)));
        // A plain QVariant structure is turned into CBOR for a QCborValue parameter.
        const QVariantMap plain{{"rows", QVariantList{1, 2}}};
        QCOMPARE(invokeMethod(&o, "CountRows", {plain}), QVariant(qint64(2)));
        const QVariant r = invokeMethod(&o, "Table", {2, 10});
        QCOMPARE(r.metaType(), QMetaType::fromType<QCborValue>());
        QCOMPARE(r.value<QCborValue>().toMap().value("rows").toArray().size(), 2);
    }

    void listsTheCallableNames()
    {
        const QStringList names = invokableMethodNames(&TestObject::staticMetaObject);
        QVERIFY(names.contains("Login"));
        QVERIFY(names.contains("Bump"));
        QVERIFY(!names.contains("deleteLater"));
    }
};

FOLIOMAN_TEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
