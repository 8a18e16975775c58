#include "Gbk.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

using namespace folioman::win;

class TestGbk : public QObject
{
    Q_OBJECT
private slots:
    void bytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("gbk");
        QTest::newRow("ascii") << "abc" << QByteArray("abc");
        QTest::newRow("chinese") << "管理员" << QByteArray("\xB9\xDC\xC0\xED\xD4\xB1");
        QTest::newRow("mixed") << "a啊" << QByteArray("a\xB0\xA1");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void bytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, gbk);
        bool ok = false;
        QCOMPARE(toGbk(text, &ok), gbk);
        QVERIFY(ok);
        QCOMPARE(fromGbk(gbk), text);
        QCOMPARE(gbkLength(text), gbk.size());
    }

    void outsideGbk()
    {
        bool ok = true;
        QCOMPARE(toGbk(QString::fromUtf8("a𠀀b"), &ok), QByteArray("a?b"));
        QVERIFY(!ok);
        QCOMPARE(gbkLength(QString::fromUtf8("𠀀")), 1);
    }

    void leftNeverSplits()
    {
        QCOMPARE(gbkLeft("管理员", 5), QByteArray("\xB9\xDC\xC0\xED"));
        QCOMPARE(gbkLeft("a管理", 2), QByteArray("a"));
        QCOMPARE(gbkLeft("abc", 20), QByteArray("abc"));
    }

    void badBytes()
    {
        QCOMPARE(fromGbk(QByteArray("a\xFF")), QString("a") + QChar(0xFFFD));
        QVERIFY(isValidUtf8("管理员"));
        QVERIFY(!isValidUtf8(toGbk("管理员")));
    }
};

FOLIOMAN_TEST_MAIN(TestGbk)
#include "tst_gbk.moc"
