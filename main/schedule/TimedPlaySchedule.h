#pragma once

#include "LedTimer.h"

#include <QDate>
#include <QString>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ScheduleHost;

// The timed-play schedule: once a second it walks the document's timed-play entries in list
// order and starts or ends each one by its date range or weekdays, its start time and its
// duration. Stored times are wall times of the schedule's time zone (ScheduleTime).
//
// Each entry's texts are read once and kept until the list or an entry changes (EntriesChanged,
// or a different entry at a place in the list), and the day's start instants once a day, so a
// pass only compares instants. Every second since the previous pass counts as seen: an end or
// a first second that fell between two passes is not lost.
//
// GUI thread only. It refers to, and does not own, the entry list and the host.
class TimedPlaySchedule
{
public:
    using Entries = std::vector<std::unique_ptr<LedTimer>>;

    TimedPlaySchedule(Entries& entries, ScheduleHost& host,
                      const QTimeZone& zone = QTimeZone::systemTimeZone());
    ~TimedPlaySchedule();

    // The texts that mark an entry without weekday limit and without date limit.
    void setLimitTexts(const QString& noWeekLimit, const QString& noDateLimit);
    void setTimeZone(const QTimeZone& zone);
    const QTimeZone& timeZone() const { return m_zone; }

    // An arming point: every entry's started flag is cleared and the timed-play flag set.
    void Arm();
    // The timed-play flag alone (a program file with entries was opened).
    void SetTimedPlay() { m_bTimedPlay = true; }
    // The entries' texts or the list changed: they are read again at the next pass.
    void EntriesChanged();

    // One pass at `now`, seconds since 1970 UTC.
    void Pass(std::int64_t now);

    bool timedPlay() const { return m_bTimedPlay; }
    bool schedulePlay() const { return m_bSchedulePlay; }
    bool holidayHold() const { return m_bHolidayHold; }
    // The entry at `index` started but its program file could not be opened.
    bool startFailed(std::size_t index) const;
    // Whether timed play may still start an entry at `now` (seconds since 1970 UTC) or later,
    // or one has started and not ended. False once every window is over: one-off windows and
    // ranges whose last start has passed, weekly entries without a weekday, entries that cannot
    // be read or that a holiday hold keeps off.
    bool hasStartsLeft(std::int64_t now);

private:
    struct Entry;

    void compile();
    // The list is read again when it, or an entry, changed since the last reading.
    void compileIfChanged();
    bool startsLeft(const Entry& entry, std::int64_t now) const;
    void compileEntry(Entry& entry) const;
    void enterDay(std::int64_t now);
    bool seen(std::int64_t instant) const { return instant > m_lastPass && instant <= m_now; }
    void rangeRule(Entry& entry);
    void weeklyRule(Entry& entry);
    void start(Entry& entry, std::int64_t windowStart, bool holiday);
    void endDueEntry(Entry& entry);
    void end(Entry& entry);

    Entries& m_entries;
    ScheduleHost& m_host;
    QTimeZone m_zone;
    QString m_noWeekLimit;
    QString m_noDateLimit;
    std::vector<Entry> m_compiled;
    bool m_stale = true;

    // The day that the entries' start instants were computed for, and its bounds.
    QDate m_day;
    int m_weekday = 0; // Monday 0
    std::int64_t m_dayBegin = 0;
    std::int64_t m_dayEnd = 0;

    std::int64_t m_now = 0;
    std::int64_t m_lastPass = 0;
    bool m_passed = false;
    int m_heldOff = 0; // started entries without weekday limit: they hold the weekly ones off
    // The program entry whose program plays now (the last one whose start loaded its file), or
    // none. Compared only, never dereferenced: an entry's end stops the play only while its
    // program is the one that plays.
    const LedTimer* m_programOwner = nullptr;

    // The entries of this pass whose program file could not be opened, said once at its end.
    std::size_t m_unreadablePrograms = 0;
    QString m_firstUnreadableProgram;

    bool m_bTimedPlay = false;
    bool m_bSchedulePlay = false;
    bool m_bHolidayHold = false;
};
