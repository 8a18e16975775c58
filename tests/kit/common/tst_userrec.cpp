#include "Gbk.h"
#include "TestSupport.h"
#include "UserRec.h"

#include <QTest>

using namespace folioman::kit;

class TestUserRec : public QObject
{
    Q_OBJECT

    static TUserRec sample()
    {
        TUserRec r;
        r.account = QStringLiteral("zhang");
        r.user_name = QStringLiteral("zhang");
        r.user_oper = QStringLiteral("张三丰");
        r.row_id = 0x01020304;
        r.user_able = -1;
        r.user_able2 = 0x00000005;
        r.user_able3 = 0x10000;
        return r;
    }

private slots:
    void layoutOfTheBytes()
    {
        const QByteArray b = sample().pack();
        QCOMPARE(b.size(), TUserRec::Size);
        QCOMPARE(b.mid(0, 6), QByteArray("\x05zhang", 6));
        QCOMPARE(b.mid(21, 6), QByteArray("\x05zhang", 6));
        QCOMPARE(b.mid(42, 21), QByteArray(21, '\0'));
        QCOMPARE(b.mid(63, 7), QByteArray(1, '\x06') + folioman::win::toGbk(QStringLiteral("张三丰")));
        QCOMPARE(b.mid(84, 16), QByteArray::fromHex("04030201" "ffffffff" "05000000" "00000100"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("oper");
        QTest::addColumn<QString>("back");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("ascii") << "Operator" << "Operator";
        QTest::newRow("twenty bytes") << "一二三四五六七八九十" << "一二三四五六七八九十";
        // 'a' and ten two-byte characters take 21 bytes: the last character does not fit whole.
        QTest::newRow("cut on a whole character") << "a一二三四五六七八九十" << "a一二三四五六七八九";
        QTest::newRow("long ascii") << "abcdefghijklmnopqrstuvwxyz" << "abcdefghijklmnopqrst";
    }
    void roundTrip()
    {
        QFETCH(QString, oper);
        QFETCH(QString, back);
        TUserRec r = sample();
        r.user_oper = oper;
        r.user_pw = QStringLiteral("pw");
        const std::optional<TUserRec> read = TUserRec::unpack(r.pack());
        QVERIFY(read.has_value());
        QCOMPARE(read->user_oper, back);
        QCOMPARE(read->account, r.account);
        QCOMPARE(read->user_name, r.user_name);
        QCOMPARE(read->user_pw, QStringLiteral("pw"));
        QCOMPARE(read->row_id, r.row_id);
        QCOMPARE(read->user_able, r.user_able);
        QCOMPARE(read->user_able2, r.user_able2);
        QCOMPARE(read->user_able3, r.user_able3);
    }

    void malformedRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = sample().pack();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short by one") << good.left(99);
        QTest::newRow("one too many") << good + '\0';
        for (int offset : {0, 21, 42, 63}) {
            QByteArray b = good;
            b[offset] = char(21);
            QTest::newRow(qPrintable(QStringLiteral("length byte at %1 over 20").arg(offset))) << b;
        }
    }
    void malformedRefused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!TUserRec::unpack(bytes).has_value());
        TUserRec kept = sample();
        QVERIFY(!VarToUserRec(QVariant(bytes), kept));
        QCOMPARE(kept.user_oper, sample().user_oper); // left as it was
    }

    void varToUserRecReadsTheRecord()
    {
        TUserRec rec;
        QVERIFY(VarToUserRec(QVariant(sample().pack()), rec));
        QCOMPARE(rec.user_oper, QStringLiteral("张三丰"));
        QCOMPARE(rec.row_id, 0x01020304);
    }

    void categoryRights_data()
    {
        QTest::addColumn<qint32>("able2");
        QTest::addColumn<qint64>("bitIndex");
        QTest::addColumn<bool>("open");
        QTest::newRow("class 0 granted") << 0x5 << qint64(1) << true;
        QTest::newRow("class 1 not granted") << 0x5 << qint64(2) << false;
        QTest::newRow("class 2 granted") << 0x5 << qint64(4) << true;
        QTest::newRow("class 31, the sign bit") << qint32(0x80000000u) << qint64(0x80000000ll) << true;
        QTest::newRow("class 31 not granted") << 0x7fffffff << qint64(0x80000000ll) << false;
        QTest::newRow("zero opens nothing") << -1 << qint64(0) << false;
        QTest::newRow("negative opens nothing") << -1 << qint64(-4) << false;
        QTest::newRow("two bits open nothing") << -1 << qint64(6) << false;
        QTest::newRow("beyond 32 bits") << -1 << qint64(0x100000000ll) << false;
    }
    void categoryRights()
    {
        QFETCH(qint32, able2);
        QFETCH(qint64, bitIndex);
        QFETCH(bool, open);
        TUserRec r;
        r.user_able2 = able2;
        QCOMPARE(r.hasCategoryRight(bitIndex), open);
    }

    void functionRights()
    {
        TUserRec r;
        r.user_able = 0x9;
        QVERIFY(r.hasRight(0));
        QVERIFY(!r.hasRight(1));
        QVERIFY(r.hasRight(3));
        QVERIFY(!r.hasRight(-1));
        QVERIFY(!r.hasRight(32));
    }
};

FOLIOMAN_TEST_MAIN(TestUserRec)
#include "tst_userrec.moc"
