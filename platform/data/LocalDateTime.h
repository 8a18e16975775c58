#pragma once
// Local date-times built in bulk. QDateTime(date, time) in local time asks the C library for
// the zone's offset (a mktime) on every value, which costs several times more than reading the
// value off the wire. Most days have no clock change, and on such a day every local time gets
// the same zone state: the maker asks Qt once for the day, at its first and last moment and at
// noon, and gives the day's later values that same state. Days with a clock change, days it
// cannot vouch for and anything it does not recognise are built by QDateTime itself, so the
// result is always exactly what QDateTime(date, time) gives.
//
// One maker serves one batch (a packet being decoded): the time zone is taken as fixed while it
// lives. Not for sharing between threads.
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <vector>
#include <limits>

namespace folioman::data {

// A local date-time as the one 64-bit word a QDateTime of ordinary range is, and back: what
// flat storage keeps of a date-time, so that the very object comes back. localDateTimeWord
// answers false for a date-time not held in that form (another spec, a time zone, a far year),
// and for all of them when the objects of this Qt are not laid out so.
bool localDateTimeWord(const QDateTime &dt, quint64 &word);
QDateTime localDateTimeFromWord(quint64 word);
// The wall-clock milliseconds since 1970 that a word holds.
qint64 wallClockMsecsOfWord(quint64 word);

class LocalDateTimeMaker
{
public:
    QDateTime make(QDate date, QTime time);
    // The word of what make(date, time) gives (localDateTimeWord), for a valid date as its Julian
    // day and a valid time as its milliseconds; on a day already learnt no object is built. False
    // where that value has no such word: flat rows then keep make's QDateTime aside.
    bool makeWord(qint64 julianDay, int msecsOfDay, quint64 &word);

private:
    enum class DayState : quint8 { SeenOnce, Uniform, Direct };
    struct Day
    {
        qint32 julianDay = std::numeric_limits<qint32>::min();
        DayState state = DayState::SeenOnce;
        quint8 status = 0; // the zone state Qt gave the day's times
    };
    bool learn(QDate date, quint8 &status) const;
    bool knownWord(qint64 julianDay, int msecsOfDay, quint64 &word);
    Day &slotOf(qint32 julianDay);

    // Direct-mapped by Julian day, small at first so that a one-row answer costs nothing; it
    // grows once days push each other out, up to a few years' worth of days.
    std::vector<Day> m_days;
    qsizetype m_evictions = 0;
};

} // namespace folioman::data
