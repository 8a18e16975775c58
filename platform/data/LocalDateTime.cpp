#include "LocalDateTime.h"

#include <cstring>

namespace folioman::data {

namespace {

// Qt 6 keeps a local date-time of ordinary range in the object itself, one machine word: the
// wall-clock milliseconds since 1970 above a status byte (validity, time spec, daylight
// status). The maker relies on nothing else, and checks even that against the objects Qt builds
// for every day it learns; where the check fails, QDateTime builds every value itself.
static_assert(sizeof(QDateTime) == sizeof(quintptr) && sizeof(quintptr) == 8,
              "a QDateTime is expected to be one 64-bit word");
constexpr quintptr kShortData = 0x01;
constexpr qint64 kJulianDayOf1970 = 2440588;
constexpr qint64 kMsecsPerDay = 86400000;
// Julian days that fit the table's 32-bit tag and keep the milliseconds well inside the 56
// bits the word holds for them.
constexpr qint64 kJulianDayLimit = 100'000'000;

constexpr std::size_t kFirstSlots = 64;
constexpr std::size_t kMostSlots = 16384;

quintptr wordOf(const QDateTime &dt)
{
    quintptr word;
    std::memcpy(&word, static_cast<const void *>(&dt), sizeof word);
    return word;
}

qint64 wallClockMsecs(qint64 julianDay, int msecsOfDay)
{
    return (julianDay - kJulianDayOf1970) * kMsecsPerDay + msecsOfDay;
}

qint64 wallClockMsecs(qint64 julianDay, QTime time)
{
    return wallClockMsecs(julianDay, time.msecsSinceStartOfDay());
}

quintptr wordFor(qint64 msecs, quint8 status)
{
    return (quintptr(msecs) << 8) | status;
}

// Whether this Qt's objects hold a plain local date-time as the word described above.
bool wordsAsExpected()
{
    static const bool expected = [] {
        const QDate d(2024, 3, 1);
        const QTime t(8, 30, 15, 250);
        const QDateTime dt(d, t);
        const quintptr word = wordOf(dt);
        return (word & kShortData) && (qintptr(word) >> 8) == wallClockMsecs(d.toJulianDay(), t)
               && dt.timeSpec() == Qt::LocalTime;
    }();
    return expected;
}

QDateTime fromWord(quintptr word)
{
    QDateTime out;
    std::memcpy(static_cast<void *>(&out), &word, sizeof word);
    return out;
}

} // namespace

bool localDateTimeWord(const QDateTime &dt, quint64 &word)
{
    if (!wordsAsExpected() || dt.timeSpec() != Qt::LocalTime)
        return false;
    word = wordOf(dt);
    return (word & kShortData) != 0;
}

QDateTime localDateTimeFromWord(quint64 word)
{
    return fromWord(quintptr(word));
}

qint64 wallClockMsecsOfWord(quint64 word)
{
    return qint64(word) >> 8;
}

// A day is uniform when its first moment, noon and last moment have one offset and daylight
// status, and so do the instants a whole day before it starts and after it ends: then no
// clock change falls inside the day, and none is near enough for one of its wall-clock times to
// be read in the neighbouring offset (times in an overlap, which Qt may place either side).
bool LocalDateTimeMaker::learn(QDate date, quint8 &status) const
{
    const qint64 jd = date.toJulianDay();
    const QTime moments[] = {QTime(0, 0), QTime(12, 0), QTime(23, 59, 59, 999)};
    QDateTime probes[3];
    for (int i = 0; i < 3; ++i) {
        probes[i] = QDateTime(date, moments[i]);
        if (!probes[i].isValid())
            return false; // in a gap
    }
    const int offset = probes[0].offsetFromUtc();
    const bool daylight = probes[0].isDaylightTime();
    const auto sameZoneState = [offset, daylight](const QDateTime &dt) {
        return dt.isValid() && dt.offsetFromUtc() == offset && dt.isDaylightTime() == daylight;
    };
    const QDateTime before = QDateTime::fromMSecsSinceEpoch(probes[0].toMSecsSinceEpoch() - kMsecsPerDay, Qt::LocalTime);
    const QDateTime after = QDateTime::fromMSecsSinceEpoch(probes[2].toMSecsSinceEpoch() + kMsecsPerDay, Qt::LocalTime);
    if (!sameZoneState(probes[1]) || !sameZoneState(probes[2]) || !sameZoneState(before) || !sameZoneState(after)
        || probes[0].msecsTo(probes[2]) != kMsecsPerDay - 1)
        return false;
    const quintptr first = wordOf(probes[0]);
    if (!(first & kShortData))
        return false;
    const auto candidate = quint8(first & 0xff);
    for (int i = 0; i < 3; ++i)
        if (wordOf(probes[i]) != wordFor(wallClockMsecs(jd, moments[i]), candidate))
            return false;
    status = candidate;
    return true;
}

LocalDateTimeMaker::Day &LocalDateTimeMaker::slotOf(qint32 julianDay)
{
    if (m_days.empty())
        m_days.resize(kFirstSlots);
    Day *day = &m_days[std::size_t(quint32(julianDay)) % m_days.size()];
    if (day->julianDay != julianDay && day->julianDay != Day().julianDay
        && ++m_evictions > qsizetype(m_days.size()) && m_days.size() < kMostSlots) {
        m_days.assign(std::min(m_days.size() * 8, kMostSlots), Day());
        m_evictions = 0;
        day = &m_days[std::size_t(quint32(julianDay)) % m_days.size()];
    }
    return *day;
}

// The word of a value on a day learnt uniform; false where QDateTime must build it.
bool LocalDateTimeMaker::knownWord(qint64 julianDay, int msecsOfDay, quint64 &word)
{
    if (julianDay <= -kJulianDayLimit || julianDay >= kJulianDayLimit)
        return false;
    Day &day = slotOf(qint32(julianDay));
    if (day.julianDay != julianDay) {
        // A day seen once is built directly: learning it costs several values, which pays only
        // where a day comes back (and keeps a one-row answer as cheap as before).
        day = Day{qint32(julianDay), DayState::SeenOnce, 0};
        return false;
    }
    if (day.state == DayState::SeenOnce)
        day.state = learn(QDate::fromJulianDay(julianDay), day.status) ? DayState::Uniform : DayState::Direct;
    if (day.state == DayState::Direct)
        return false;
    word = wordFor(wallClockMsecs(julianDay, msecsOfDay), day.status);
    return true;
}

QDateTime LocalDateTimeMaker::make(QDate date, QTime time)
{
    quint64 word = 0;
    if (date.isValid() && time.isValid() && knownWord(date.toJulianDay(), time.msecsSinceStartOfDay(), word))
        return fromWord(quintptr(word));
    return QDateTime(date, time);
}

bool LocalDateTimeMaker::makeWord(qint64 julianDay, int msecsOfDay, quint64 &word)
{
    return knownWord(julianDay, msecsOfDay, word)
           || localDateTimeWord(QDateTime(QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(msecsOfDay)),
                                word);
}

} // namespace folioman::data
