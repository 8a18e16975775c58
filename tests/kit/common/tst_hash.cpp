#include "Hash.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

using namespace folioman::kit;

class TestHash : public QObject
{
    Q_OBJECT
    // Eight keys fill the eight first buckets; the ninth store grows the table to 16.
    const QStringList keys{"题名", "档号", "年度", "page", "Page", "k1", "k2", "k3", "k4"};

    void fill(THash &h, int n)
    {
        for (int i = 0; i < n; ++i)
            h.Store(keys[i], QStringLiteral("v%1").arg(i), true, i, true);
    }

private slots:
    void hashOf_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<quint32>("hash");
        QTest::newRow("empty") << "" << 0u;
        QTest::newRow("a") << "a" << 100u;             // 97 + (97 >> 5)
        QTest::newRow("ab") << "ab" << 3402u;          // 97 * 33 + 98 = 3299, + 103
        QTest::newRow("utf-8 bytes") << "档号" << 627258939u;
        QTest::newRow("wraps at 32 bits") << "folioman archive keys longer than seven" << 4042219143u;
    }
    void hashOf()
    {
        QFETCH(QString, key);
        QFETCH(quint32, hash);
        QCOMPARE(THash::HashOf(key), hash);
    }

    void growsWhenTheCountExceedsTheMask()
    {
        THash h;
        QCOMPARE(h.BucketCount(), 8);
        QCOMPARE(h.BucketLimit(), -1);
        fill(h, 8);
        QCOMPARE(h.BucketCount(), 8);
        QCOMPARE(h.Keys(), (QStringList{"年度", "Page", "page", "k1", "档号", "k2", "k3", "题名"}));
        fill(h, 9);
        QCOMPARE(h.Count(), 9);
        QCOMPARE(h.BucketCount(), 16);
        // Moved entries go to the head of their new chain, so 档号 and k1 swap.
        QCOMPARE(h.Keys(), (QStringList{"Page", "page", "年度", "档号", "k1", "k2", "题名", "k3", "k4"}));
        for (int i = 0; i < 9; ++i) {
            QString v;
            QVERIFY(h.GetValue(keys[i], v));
            QCOMPARE(v, QStringLiteral("v%1").arg(i));
        }
    }

    void keysAreCaseSensitive()
    {
        THash h;
        fill(h, 9);
        QString v = QStringLiteral("stale");
        QVERIFY(!h.GetValue(QStringLiteral("PAGE"), v));
        QCOMPARE(v, QString());
        QVERIFY(!h.Exists(QStringLiteral("K1")));
        QVERIFY(h.GetValue(QStringLiteral("Page"), v));
        QCOMPARE(v, QStringLiteral("v4"));
        QVERIFY(h.GetValue(QStringLiteral("page"), v));
        QCOMPARE(v, QStringLiteral("v3"));
    }

    void storeSetsOnlyWhatItIsAskedTo()
    {
        THash h;
        h.Store(QStringLiteral("题名"), QStringLiteral("ignored"), true, 5, false);
        QString v = QStringLiteral("x");
        QVERIFY(h.GetValue(QStringLiteral("题名"), v));
        QCOMPARE(v, QString());
        h.SetValue(QStringLiteral("题名"), QStringLiteral("title"));
        h.Store(QStringLiteral("题名"), QStringLiteral("not this"), true, 6, false);
        QVERIFY(h.GetValue(QStringLiteral("题名"), v));
        QCOMPARE(v, QStringLiteral("title"));
        QCOMPARE(h.Count(), 1);
    }

    // Captions map to field names; several captions may share a field, and the first in
    // bucket order wins.
    void keyOfValueFindsTheFirstInBucketOrder()
    {
        THash h;
        fill(h, 9);
        h.SetValue(QStringLiteral("k3"), QStringLiteral("same"));   // bucket 13
        h.SetValue(QStringLiteral("年度"), QStringLiteral("same")); // bucket 8
        QString key;
        QVERIFY(h.KeyOfValue(QStringLiteral("same"), key));
        QCOMPARE(key, QStringLiteral("年度"));
        QVERIFY(h.KeyOfValue(QStringLiteral("v0"), key));
        QCOMPARE(key, QStringLiteral("题名"));
        QVERIFY(!h.KeyOfValue(QStringLiteral("SAME"), key));
        QCOMPARE(key, QString());
    }

    void manyKeysStayReachable()
    {
        THash h;
        for (int i = 0; i < 5000; ++i)
            h.SetValue(QStringLiteral("field%1").arg(i), QString::number(i));
        QCOMPARE(h.Count(), 5000);
        QCOMPARE(h.BucketCount(), 8192);
        QCOMPARE(h.Keys().size(), 5000);
        QString v;
        QVERIFY(h.GetValue(QStringLiteral("field4321"), v));
        QCOMPARE(v, QStringLiteral("4321"));
    }
};

FOLIOMAN_TEST_MAIN(TestHash)
#include "tst_hash.moc"
