#include "TimedPlaySchedule.h"

#include "ScheduleHost.h"
#include "ScheduleLog.h"
#include "ScheduleTime.h"

#include <QDateTime>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace {

enum Command
{
    CommandProgram = 0,
    CommandInsert = 1,
};

enum Mode
{
    ModeSingle = 0,
    ModeHoliday = 1,
    ModeWeekly = 2,
};

// One line for a kind of fault, however many entries have it: a list may hold very many.
void warnOfEntries(std::size_t count, const QString& one, const QString& many)
{
    qCWarning(lcSchedule).noquote() << (count == 1 ? one : many);
}

} // namespace

// One entry as the pass reads it: its texts turned into instants and seconds. What every pass
// reads comes first.
struct TimedPlaySchedule::Entry
{
    bool valid = false;
    // The started flag as the entry holds it (only the schedule changes it), and whether the
    // start counts among those that hold the weekly entries off.
    bool started = false;
    bool holdsWeekly = false;
    // A range whose end is not after its start is one window from its start.
    bool oneOff = false;
    int mode = 0;
    int duration = 0; // seconds
    // Today's window (the one-off window for such a range): outside it, and not started, an
    // entry has nothing to do.
    std::int64_t windowStart = std::numeric_limits<std::int64_t>::max();
    // Range entries: the first and the last day's start.
    std::int64_t rangeStart = 0;
    std::int64_t rangeEnd = 0;
    std::int64_t todayStart = 0; // the start instant on the schedule's current day
    // While started: when its window ends, and whether its program file could not be read.
    std::int64_t endDue = 0;
    bool endKnown = false;
    bool failed = false;

    bool days[7] = {}; // Monday first
    int command = 0;
    int startSecond = 0; // of the day
    // Started entries without weekday limit hold the weekly entries off.
    bool noWeekLimit = false;
    LedTimer* source = nullptr;
    QString file;
};

TimedPlaySchedule::TimedPlaySchedule(Entries& entries, ScheduleHost& host, const QTimeZone& zone)
    : m_entries(entries), m_host(host), m_zone(zone.isValid() ? zone : QTimeZone::utc())
{
}

TimedPlaySchedule::~TimedPlaySchedule() = default;

void TimedPlaySchedule::setLimitTexts(const QString& noWeekLimit, const QString& noDateLimit)
{
    m_noWeekLimit = noWeekLimit;
    m_noDateLimit = noDateLimit;
    m_stale = true;
}

void TimedPlaySchedule::setTimeZone(const QTimeZone& zone)
{
    m_zone = zone.isValid() ? zone : QTimeZone::utc();
    m_stale = true;
    m_day = QDate();
}

void TimedPlaySchedule::Arm()
{
    for (const auto& entry : m_entries)
        entry->bDone = 0;
    for (Entry& entry : m_compiled) {
        entry.started = false;
        entry.holdsWeekly = false;
        entry.endKnown = false;
        entry.failed = false;
    }
    m_heldOff = 0;
    m_bTimedPlay = true;
}

void TimedPlaySchedule::EntriesChanged()
{
    m_stale = true;
}

bool TimedPlaySchedule::startFailed(std::size_t index) const
{
    return index < m_compiled.size() && m_compiled[index].failed && m_compiled[index].started;
}

void TimedPlaySchedule::compileEntry(Entry& entry) const
{
    const LedTimer& timer = *entry.source;
    entry.valid = false;
    entry.command = timer.nCommand;
    entry.mode = timer.nMode;
    entry.file = timer.strFile;
    entry.noWeekLimit = timer.strWeekText == m_noWeekLimit && timer.strWeekText != m_noDateLimit;
    for (int day = 0; day < 7; ++day)
        entry.days[day] = timer.bWeekday[day] != 0;
    // An empty start-time text parses to nothing: such an entry is invalid and skipped.
    const auto start = ScheduleTime::ParseTime(timer.strTimeFrom);
    const auto duration = ScheduleTime::ParseTime(timer.strTimeTo);
    if ((entry.command != CommandProgram && entry.command != CommandInsert) || !start || !duration)
        return;
    entry.startSecond = *start;
    entry.duration = *duration;
    if (entry.mode == ModeWeekly) {
        entry.valid = true;
        return;
    }
    if (entry.mode != ModeSingle && entry.mode != ModeHoliday)
        return;
    const auto from = ScheduleTime::ParseDate(timer.strDateFrom);
    const auto to = ScheduleTime::ParseDate(timer.strDateTo);
    if (!from || !to)
        return;
    entry.rangeStart = ScheduleTime::WallToInstant(*from, entry.startSecond, m_zone);
    entry.rangeEnd = ScheduleTime::WallToInstant(*to, entry.startSecond, m_zone);
    entry.oneOff = entry.rangeEnd <= entry.rangeStart;
    entry.valid = true;
}

void TimedPlaySchedule::compile()
{
    std::unordered_map<const LedTimer*, const Entry*> previous;
    for (const Entry& entry : m_compiled)
        previous.emplace(entry.source, &entry);
    std::vector<Entry> compiled(m_entries.size());
    // Said once for all of them: a list may hold very many such entries.
    std::size_t unreadable = 0;
    std::size_t firstUnreadable = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = compiled[i];
        entry.source = m_entries[i].get();
        compileEntry(entry);
        if (!entry.valid && (entry.command == CommandProgram || entry.command == CommandInsert)) {
            if (unreadable++ == 0)
                firstUnreadable = i + 1;
        }
        // A started entry keeps the end of its window and its failed mark.
        entry.started = entry.source->bDone != 0;
        const auto it = previous.find(entry.source);
        if (it != previous.end() && entry.started) {
            entry.endDue = it->second->endDue;
            entry.endKnown = it->second->endKnown;
            entry.failed = it->second->failed;
        }
    }
    if (unreadable > 0)
        warnOfEntries(
            unreadable,
            QStringLiteral("timed-play entry %1 is skipped: its dates or times cannot be read")
                .arg(firstUnreadable),
            QStringLiteral("%1 timed-play entries, the first of them entry %2, are skipped: their dates or "
                           "times cannot be read")
                .arg(unreadable)
                .arg(firstUnreadable));
    m_compiled = std::move(compiled);
    const bool ownerListed = std::any_of(m_compiled.begin(), m_compiled.end(), [this](const Entry& entry) {
        return entry.source == m_programOwner;
    });
    if (!ownerListed)
        m_programOwner = nullptr; // its address may come back with another entry
    m_heldOff = 0;
    for (Entry& entry : m_compiled) {
        entry.holdsWeekly = entry.started && entry.noWeekLimit && !entry.failed;
        m_heldOff += entry.holdsWeekly ? 1 : 0;
    }
    m_stale = false;
    m_day = QDate(); // the day's start instants are computed again
}

void TimedPlaySchedule::enterDay(std::int64_t now)
{
    m_day = QDateTime::fromSecsSinceEpoch(now, m_zone).date();
    m_weekday = m_day.dayOfWeek() - 1;
    m_dayBegin = ScheduleTime::WallToInstant(m_day, 0, m_zone);
    m_dayEnd = ScheduleTime::WallToInstant(m_day.addDays(1), 0, m_zone);
    if (now < m_dayBegin || now >= m_dayEnd) {
        // A zone whose midnight does not bound the day: the day is worked out again next pass.
        m_dayBegin = now;
        m_dayEnd = now + 1;
    }
    // Entries mostly share a few start times.
    std::unordered_map<int, std::int64_t> starts;
    for (Entry& entry : m_compiled) {
        if (!entry.valid)
            continue;
        auto it = starts.find(entry.startSecond);
        if (it == starts.end())
            it =
                starts
                    .emplace(entry.startSecond, ScheduleTime::WallToInstant(m_day, entry.startSecond, m_zone))
                    .first;
        entry.todayStart = it->second;
        entry.windowStart = entry.oneOff ? entry.rangeStart : entry.todayStart;
    }
}

void TimedPlaySchedule::compileIfChanged()
{
    bool changed = m_stale || m_compiled.size() != m_entries.size();
    for (std::size_t i = 0; !changed && i < m_compiled.size(); ++i)
        changed = m_compiled[i].source != m_entries[i].get();
    if (changed)
        compile();
}

bool TimedPlaySchedule::hasStartsLeft(std::int64_t now)
{
    if (!m_bTimedPlay)
        return false;
    compileIfChanged();
    return std::any_of(m_compiled.begin(), m_compiled.end(),
                       [this, now](const Entry& entry) { return startsLeft(entry, now); });
}

bool TimedPlaySchedule::startsLeft(const Entry& entry, std::int64_t now) const
{
    if (!entry.valid)
        return false;
    if (entry.started)
        return true;
    if (m_bHolidayHold && entry.mode != ModeHoliday)
        return false;
    if (entry.mode == ModeWeekly)
        return std::find(std::begin(entry.days), std::end(entry.days), true) != std::end(entry.days);
    // The last second at which a start still plays something: a window's own last second, and
    // for a range the last day's first second (its end). Without a duration, only the first.
    std::int64_t lastStart = entry.rangeStart;
    if (entry.duration > 0)
        lastStart = entry.oneOff ? entry.rangeStart + entry.duration - 1 : entry.rangeEnd;
    return now <= lastStart;
}

void TimedPlaySchedule::Pass(std::int64_t now)
{
    // The first pass, and a clock set back, see only the present second.
    if (!m_passed || now < m_lastPass)
        m_lastPass = now - 1;
    m_now = now;
    if (m_stale || m_compiled.size() != m_entries.size())
        compile();
    if (!m_day.isValid() || now < m_dayBegin || now >= m_dayEnd)
        enterDay(now);
    // Nothing the pass calls changes the list.
    for (std::size_t i = 0; i < m_compiled.size(); ++i) {
        if (m_compiled[i].source != m_entries[i].get()) {
            // Another entry at this place: the list was changed without telling the schedule.
            compile();
            enterDay(now);
        }
        Entry& entry = m_compiled[i];
        if (!entry.valid ||
            (!entry.started && (m_now < entry.windowStart || m_now - entry.windowStart > entry.duration)))
            continue;
        switch (entry.mode) {
        case ModeSingle:
            if (m_bHolidayHold)
                continue;
            rangeRule(entry);
            break;
        case ModeHoliday:
            rangeRule(entry);
            break;
        case ModeWeekly:
            // A running single or holiday entry holds the weekly ones off.
            if (m_bHolidayHold || m_heldOff > 0)
                continue;
            weeklyRule(entry);
            break;
        default:
            continue;
        }
        endDueEntry(entry);
    }
    m_lastPass = now;
    m_passed = true;
    if (m_unreadablePrograms > 0)
        warnOfEntries(
            m_unreadablePrograms,
            QStringLiteral("timed-play program file not opened, the program stays as it is: %1")
                .arg(m_firstUnreadableProgram),
            QStringLiteral("the program files of %1 timed-play entries were not opened, the program stays as "
                           "it is; the first is %2")
                .arg(m_unreadablePrograms)
                .arg(m_firstUnreadableProgram));
    m_unreadablePrograms = 0;
}

void TimedPlaySchedule::rangeRule(Entry& entry)
{
    if (!m_bTimedPlay)
        return;
    if (entry.oneOff) {
        if (entry.rangeStart <= m_now && m_now - entry.rangeStart <= entry.duration)
            start(entry, entry.rangeStart, false);
        return;
    }
    const std::int64_t d = entry.todayStart - m_now;
    bool due = false;
    if (entry.rangeStart < m_now)
        due = m_now <= entry.rangeEnd && d <= 0 && -d < entry.duration;
    else if (entry.rangeStart == m_now)
        due = d <= 0 && m_now <= entry.rangeEnd;
    // A holiday entry that starts at the first second of its range holds the others off.
    if (due)
        start(entry, entry.todayStart, entry.mode == ModeHoliday && seen(entry.rangeStart));
}

void TimedPlaySchedule::weeklyRule(Entry& entry)
{
    if (!entry.days[m_weekday])
        return;
    const std::int64_t d = entry.todayStart - m_now;
    if (d > 0) {
        // A play that ran past midnight ends before today's start.
        if (m_bTimedPlay && entry.started && m_bSchedulePlay)
            end(entry);
        return;
    }
    if (m_bTimedPlay && m_now - entry.todayStart <= entry.duration)
        start(entry, entry.todayStart, false);
}

void TimedPlaySchedule::start(Entry& entry, std::int64_t windowStart, bool holiday)
{
    if (entry.started)
        return;
    entry.source->bDone = 1;
    entry.started = true;
    entry.endDue = windowStart + entry.duration;
    entry.endKnown = true;
    entry.failed = false;
    if (entry.command == CommandProgram) {
        if (!m_host.loadProgramFile(entry.file)) {
            // The program that plays goes on; the entry counts as started until its end. Said
            // at the end of the pass, once for all the entries that started in it.
            entry.failed = true;
            if (m_unreadablePrograms++ == 0)
                m_firstUnreadableProgram = entry.file;
        } else {
            m_bSchedulePlay = true;
            m_programOwner = entry.source;
            if (m_host.isPlaying())
                m_host.stop();
            m_host.play();
        }
    } else {
        m_host.insertPlay(entry.file);
        m_bSchedulePlay = true;
    }
    entry.holdsWeekly = entry.noWeekLimit && !entry.failed;
    m_heldOff += entry.holdsWeekly ? 1 : 0;
    if (holiday)
        m_bHolidayHold = true;
}

void TimedPlaySchedule::endDueEntry(Entry& entry)
{
    if (!entry.started)
        return;
    const std::int64_t due =
        entry.endKnown ? entry.endDue : (entry.oneOff ? entry.rangeStart : entry.todayStart) + entry.duration;
    if (m_now >= due)
        end(entry);
}

void TimedPlaySchedule::end(Entry& entry)
{
    m_heldOff -= entry.holdsWeekly ? 1 : 0;
    entry.holdsWeekly = false;
    entry.endKnown = false;
    entry.started = false;
    entry.source->bDone = 0;
    // An entry whose file was not read is only released: it starts again in its next window.
    if (entry.failed) {
        entry.failed = false;
        return;
    }
    if (entry.command == CommandProgram) {
        // A program entry answers for its own program only: once another program entry's start
        // replaced it, that entry's end stops the play. The schedule-play flag does not decide
        // here, since an insert's end clears it while the program entry's window is still open.
        if (m_programOwner != entry.source)
            return;
        m_programOwner = nullptr;
        if (!entry.oneOff)
            m_bSchedulePlay = false; // a one-off window neither tests nor clears it
        m_host.stopScheduled();
        return;
    }
    // An insert whose play another entry's end already stopped is only released.
    if (!entry.oneOff && !m_bSchedulePlay)
        return;
    if (!entry.oneOff)
        m_bSchedulePlay = false;
    if (m_host.isPlaying())
        m_host.endInsertPlay();
}
