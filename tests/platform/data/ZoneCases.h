#pragma once
// Wall-clock times that are hard for local time: around every clock change of a zone (just
// before, at and after it, inside the gap or overlap it makes, a day either side), before 1970,
// at the 32-bit time_t limit and far in the future. With the readings of each: how many instants
// of the zone show that wall-clock time (0 in a gap, 2 in an overlap).
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QTest>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>

namespace folioman::test {

struct WallTime
{
    QDate date;
    QTime time;
    int readings = 1;
    QList<int> offsets; // the offsets (seconds) of the instants that show it
};

// Makes the process's local zone `zone` (an IANA name) for the C library and for Qt.
inline void useLocalZone(const QByteArray &zone)
{
    if (zone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", ":" + zone);
    tzset();
}

inline QList<WallTime> wallTimesOf(const QByteArray &zone)
{
    const QTimeZone tz(zone);
    QList<QDateTime> walls; // wall-clock values carried as UTC date-times
    QSet<int> zoneOffsets;
    const auto transitions = tz.transitions(QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC),
                                            QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC));
    int previousOffset = tz.standardTimeOffset(QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC));
    for (const QTimeZone::OffsetData &t : transitions) {
        zoneOffsets << t.offsetFromUtc << previousOffset;
        for (const int side : {previousOffset, t.offsetFromUtc})
            for (const int step : {-86401, -3601, -3600, -1801, -1, 0, 1, 1799, 1800, 3599, 3600, 86400})
                walls << t.atUtc.addSecs(side + step);
        previousOffset = t.offsetFromUtc;
    }
    for (const int year : {1600, 1900, 1901, 1950, 1969, 1970, 2037, 2038, 2039, 2100, 2500, 9999})
        for (int month = 1; month <= 12; month += 3)
            for (const int hour : {0, 2, 12, 23})
                walls << QDateTime(QDate(year, month, month == 1 ? 1 : 15), QTime(hour, 30, 15), Qt::UTC);
    for (int hour = 0; hour < 24; ++hour)
        walls << QDateTime(QDate(1969, 12, 31), QTime(hour, 59, 59), Qt::UTC)
              << QDateTime(QDate(1970, 1, 1), QTime(hour, 0, 0), Qt::UTC);
    walls << QDateTime(QDate(2038, 1, 19), QTime(3, 14, 7), Qt::UTC)
          << QDateTime(QDate(2038, 1, 19), QTime(3, 14, 8), Qt::UTC)
          << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);

    QList<WallTime> out;
    out.reserve(walls.size());
    for (const QDateTime &w : walls) {
        const qint64 ms = w.toMSecsSinceEpoch();
        QSet<int> offsets = zoneOffsets;
        for (const qint64 around : {-26 * 3600000LL, 0LL, 26 * 3600000LL})
            offsets << QDateTime::fromMSecsSinceEpoch(ms + around, Qt::LocalTime).offsetFromUtc();
        WallTime c{w.date(), w.time(), 0, {}};
        for (const int offset : offsets) {
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms - offset * 1000LL, Qt::LocalTime);
            if (at.date() == c.date && at.time() == c.time && at.offsetFromUtc() == offset) {
                ++c.readings;
                c.offsets << offset;
            }
        }
        out << c;
    }
    return out;
}

// Empty when `made` is what QDateTime gives for the wall-clock time `c` (`qt`, built at the same
// moment), else what differs. Qt reads an overlap's time in either offset, depending on what
// the C library converted before: there one of the two readings is right.
inline QString localDifference(const QDateTime &made, const QDateTime &qt, const WallTime &c)
{
    const QString where = c.date.toString(Qt::ISODate) + QLatin1Char(' ') + c.time.toString() + QLatin1String(": ");
    if (made.timeSpec() != Qt::LocalTime || made.isValid() != qt.isValid())
        return where + QLatin1String("not local, or validity differs");
    if (c.readings == 2)
        return made.date() == c.date && made.time() == c.time && c.offsets.contains(made.offsetFromUtc())
                   ? QString()
                   : where + QLatin1String("neither reading of an overlap");
    if (!(made == qt) || made.date() != qt.date() || made.time() != qt.time())
        return where + QLatin1String("another value");
    if (qt.isValid()
        && (made.toMSecsSinceEpoch() != qt.toMSecsSinceEpoch() || made.offsetFromUtc() != qt.offsetFromUtc()
            || made.isDaylightTime() != qt.isDaylightTime()))
        return where + QLatin1String("another instant, offset or daylight status");
    return {};
}

inline const QList<QByteArray> &hardZones()
{
    // The offices' own zone (daylight time 1986-1991), zones whose changes fall at midnight,
    // by half an hour or a whole day, and offsets that are not whole hours.
    static const QList<QByteArray> zones{"Asia/Shanghai",     "Europe/Berlin",    "America/New_York",
                                         "America/Sao_Paulo", "Australia/Lord_Howe", "Pacific/Apia",
                                         "America/St_Johns",  "Asia/Tehran",      "Etc/UTC"};
    return zones;
}

// The rows of a test that runs once per zone of hardZones(), under the column "zone".
inline void addZoneRows()
{
    QTest::addColumn<QByteArray>("zone");
    for (const QByteArray &zone : hardZones())
        QTest::newRow(zone.constData()) << zone;
}

} // namespace folioman::test
