#include "LocalDateTime.h"
#include "ZoneCases.h"

#include <QTest>

using folioman::data::LocalDateTimeMaker;
using folioman::test::WallTime;

class TestLocalDateTime : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { folioman::test::useLocalZone(m_zoneBefore); }

    void initTestCase() { m_zoneBefore = qgetenv("TZ"); }

    // Every wall-clock time three times over, so that days are first built by Qt, then learnt,
    // then made from what was learnt; each result against QDateTime's own for that time.
    void matchesQtAroundClockChanges_data()
    {
        folioman::test::addZoneRows();
    }

    void matchesQtAroundClockChanges()
    {
        QFETCH(QByteArray, zone);
        folioman::test::useLocalZone(zone);
        const QList<WallTime> cases = folioman::test::wallTimesOf(zone);
        QVERIFY(cases.size() > 100);
        LocalDateTimeMaker maker;
        int gaps = 0, overlaps = 0;
        for (int pass = 0; pass < 3; ++pass) {
            for (const WallTime &c : cases) {
                const QDateTime made = maker.make(c.date, c.time);
                const QDateTime qt(c.date, c.time);
                const QString difference = folioman::test::localDifference(made, qt, c);
                QVERIFY2(difference.isEmpty(), qPrintable(difference));
                gaps += c.readings == 0;
                overlaps += c.readings == 2;
            }
        }
        if (zone != "Etc/UTC")
            QVERIFY(gaps > 0 && overlaps > 0);
    }

    void invalidPartsAsQtHasThem_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::newRow("no date") << QDate() << QTime(1, 2, 3);
        QTest::newRow("no time") << QDate(2020, 5, 6) << QTime();
        QTest::newRow("neither") << QDate() << QTime();
    }

    void invalidPartsAsQtHasThem()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        LocalDateTimeMaker maker;
        for (int i = 0; i < 3; ++i) {
            const QDateTime made = maker.make(date, time), qt(date, time);
            QCOMPARE(made.isValid(), qt.isValid());
            QCOMPARE(made.isNull(), qt.isNull());
            QCOMPARE(made.date(), qt.date());
            QCOMPARE(made.time(), qt.time());
        }
    }

private:
    QByteArray m_zoneBefore;
};

QTEST_GUILESS_MAIN(TestLocalDateTime)
#include "tst_localdatetime.moc"
