// The schedule pass against a simulated time line: a pass every second (or at chosen seconds),
// Berlin wall times, and a host that records what played when.
#include "TimedPlaySchedule.h"
#include "ScheduleFakes.h"
#include "ScheduleTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using Span = FakeScheduleHost::Span;

void PrintTo(const Span& span, std::ostream* out)
{
    *out << span.program.toStdString() << " "
         << QDateTime::fromSecsSinceEpoch(span.from, berlin()).toString(Qt::ISODate).toStdString() << " - "
         << QDateTime::fromSecsSinceEpoch(span.to, berlin()).toString(Qt::ISODate).toStdString();
}

namespace {

class Schedule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(berlin().isValid()) << "the time zone data has no Europe/Berlin";
        m_schedule.setLimitTexts(QString::fromLatin1(kNoWeekLimit), QString::fromLatin1(kNoDateLimit));
    }

    void passAt(std::int64_t t)
    {
        m_host.now = t;
        m_schedule.Pass(t);
    }
    // Arms at `from` and passes every second up to `to`, both included.
    void run(std::int64_t from, std::int64_t to)
    {
        m_schedule.Arm();
        for (std::int64_t t = from; t <= to; ++t)
            passAt(t);
    }
    void add(std::unique_ptr<LedTimer> entry) { m_entries.push_back(std::move(entry)); }

    TimedPlaySchedule::Entries m_entries;
    FakeScheduleHost m_host;
    TimedPlaySchedule m_schedule{m_entries, m_host, berlin()};
};

Span span(const char* program, std::int64_t from, std::int64_t to)
{
    return {QString::fromLatin1(program), from, to};
}

// A week, Sunday 2026-03-01 to Sunday 2026-03-08, a pass every second: which program plays when.
TEST_F(Schedule, AWeekOfPassesPlaysEachEntryInItsWindows)
{
    add(rangeEntry(0, "2026-03-02", "2026-03-06", "08:00:00", "00:30:00", "a.pro"));
    add(weeklyEntry("1010000", "09:00:00", "01:00:00", "w.pro"));                    // Monday, Wednesday
    add(rangeEntry(0, "2026-03-04", "2026-03-04", "12:00:00", "00:10:00", "o.pro")); // one window
    add(weeklyEntry("0100000", "08:15:00", "00:30:00", "t.pro")); // Tuesday, held off by a.pro
    add(rangeEntry(0, "2026-03-06", "2026-03-06", "08:10:00", "00:05:00", "clip.mp4", 1)); // insert
    run(berlinTime(2026, 3, 1, 23, 0), berlinTime(2026, 3, 8, 0, 0));

    const auto t = [](int y, int mo, int d, int h, int mi) { return berlinTime(y, mo, d, h, mi); };
    const std::vector<Span> expected = {
        span("a.pro", t(2026, 3, 2, 8, 0), t(2026, 3, 2, 8, 30)),
        span("w.pro", t(2026, 3, 2, 9, 0), t(2026, 3, 2, 10, 0)),
        span("a.pro", t(2026, 3, 3, 8, 0), t(2026, 3, 3, 8, 30)),
        // The weekly entry waits while the single one plays, then plays out the rest of its window.
        span("t.pro", t(2026, 3, 3, 8, 30), t(2026, 3, 3, 8, 45)),
        span("a.pro", t(2026, 3, 4, 8, 0), t(2026, 3, 4, 8, 30)),
        span("w.pro", t(2026, 3, 4, 9, 0), t(2026, 3, 4, 10, 0)),
        span("o.pro", t(2026, 3, 4, 12, 0), t(2026, 3, 4, 12, 10)),
        span("a.pro", t(2026, 3, 5, 8, 0), t(2026, 3, 5, 8, 30)),
        // The range's last day starts only at its first second; the insert comes and goes over it.
        span("a.pro", t(2026, 3, 6, 8, 0), t(2026, 3, 6, 8, 30)),
    };
    EXPECT_EQ(m_host.spans, expected);
    EXPECT_EQ(m_host.calls.filter(QStringLiteral("insert")),
              QStringList({QStringLiteral("insert clip.mp4"), QStringLiteral("end insert")}));
    EXPECT_FALSE(m_host.playing);
    EXPECT_FALSE(m_schedule.schedulePlay());
}

TEST_F(Schedule, ArmedInsideAWindowStartsAtOnceExceptOnTheRangesLastDay)
{
    add(rangeEntry(0, "2026-03-02", "2026-03-06", "08:00:00", "00:30:00", "a.pro"));
    run(berlinTime(2026, 3, 5, 8, 10), berlinTime(2026, 3, 5, 9, 0));
    EXPECT_EQ(m_host.spans, std::vector<Span>({span("a.pro", berlinTime(2026, 3, 5, 8, 10),
                                                    berlinTime(2026, 3, 5, 8, 30))}));

    m_host.spans.clear();
    run(berlinTime(2026, 3, 6, 8, 0, 1), berlinTime(2026, 3, 6, 9, 0));
    EXPECT_TRUE(m_host.spans.empty()) << "the range ends at 08:00:00 of its last day";
}

TEST_F(Schedule, StartsAndEndsOnTheirExactSecondAndAMissedEndIsNotLost)
{
    add(rangeEntry(0, "2026-03-02", "2026-03-03", "10:00:00", "00:00:30", "x.pro"));
    run(berlinTime(2026, 3, 2, 9, 59, 58), berlinTime(2026, 3, 2, 10, 0, 31));
    EXPECT_EQ(m_host.spans, std::vector<Span>({span("x.pro", berlinTime(2026, 3, 2, 10, 0, 0),
                                                    berlinTime(2026, 3, 2, 10, 0, 30))}));

    // Passes that skip the end second still end the play at the next pass.
    m_host.spans.clear();
    for (const std::int64_t t : {berlinTime(2026, 3, 3, 10, 0, 0), berlinTime(2026, 3, 3, 10, 0, 29),
                                 berlinTime(2026, 3, 3, 10, 0, 33)})
        passAt(t);
    EXPECT_EQ(m_host.spans, std::vector<Span>({span("x.pro", berlinTime(2026, 3, 3, 10, 0, 0),
                                                    berlinTime(2026, 3, 3, 10, 0, 33))}));
}

TEST_F(Schedule, ProgramAndInsertEntriesStartAndEndByTheirCommand)
{
    // Two program entries due in the same second: both start in list order, the second replaces
    // the first; the first one's end only releases it, the second one's end stops the play.
    m_host.program = QStringLiteral("operator.pro");
    m_host.playing = true;
    add(rangeEntry(0, "2026-03-02", "2026-03-09", "08:00:00", "00:10:00", "a.pro"));
    add(rangeEntry(0, "2026-03-02", "2026-03-09", "08:00:00", "00:20:00", "b.pro"));
    add(rangeEntry(0, "2026-03-02", "2026-03-09", "09:00:00", "00:01:00", "clip.mp4", 1));
    run(berlinTime(2026, 3, 2, 7, 59, 59), berlinTime(2026, 3, 2, 8, 0, 0));
    EXPECT_EQ(m_host.calls, QStringList({"load a.pro", "stop", "play", "load b.pro", "stop", "play"}));
    EXPECT_EQ(m_host.program, QStringLiteral("b.pro"));
    EXPECT_TRUE(m_schedule.schedulePlay());

    m_host.calls.clear();
    for (std::int64_t t = berlinTime(2026, 3, 2, 8, 0, 1); t <= berlinTime(2026, 3, 2, 8, 30); ++t)
        passAt(t);
    EXPECT_EQ(m_host.calls, QStringList({"scheduled stop"}));
    EXPECT_EQ(m_host.spans.back(),
              span("b.pro", berlinTime(2026, 3, 2, 8, 0), berlinTime(2026, 3, 2, 8, 20)));
    EXPECT_FALSE(m_schedule.schedulePlay());
    EXPECT_EQ(m_entries[0]->bDone, 0) << "released at its own end";

    // Insert while idle starts the loaded program first; its end sends the workers back.
    m_host.calls.clear();
    for (std::int64_t t = berlinTime(2026, 3, 2, 9, 0); t <= berlinTime(2026, 3, 2, 9, 1); ++t)
        passAt(t);
    EXPECT_EQ(m_host.calls, QStringList({"insert clip.mp4", "play", "end insert"}));
    EXPECT_TRUE(m_host.playing) << "the end of an insert only releases the workers";

    // Stopped by the operator before its end: nothing to release.
    m_host.calls.clear();
    passAt(berlinTime(2026, 3, 3, 9, 0));
    m_host.stop();
    for (std::int64_t t = berlinTime(2026, 3, 3, 9, 0, 1); t <= berlinTime(2026, 3, 3, 9, 2); ++t)
        passAt(t);
    EXPECT_EQ(m_host.calls, QStringList({"insert clip.mp4", "stop"}));
}

// An insert that comes and goes inside a program entry's window: the program still ends at the
// end of its own window, whatever kind of window the insert has.
TEST_F(Schedule, AProgramEndsOnTimeAfterAnInsertEndedInsideItsWindow)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<LedTimer>()> program;
        std::function<std::unique_ptr<LedTimer>()> insert;
    };
    const Case cases[] = {
        {"range program, range insert",
         [] { return rangeEntry(0, "2026-03-02", "2026-03-09", "08:00:00", "01:00:00", "main.pro"); },
         [] { return rangeEntry(0, "2026-03-02", "2026-03-09", "08:10:00", "00:05:00", "clip.mp4", 1); }},
        {"weekly program, weekly insert",
         [] { return weeklyEntry("1111111", "08:00:00", "01:00:00", "main.pro"); },
         [] { return weeklyEntry("1111111", "08:10:00", "00:05:00", "clip.mp4", 1); }},
        {"range program, one-off insert",
         [] { return rangeEntry(0, "2026-03-02", "2026-03-09", "08:00:00", "01:00:00", "main.pro"); },
         [] { return rangeEntry(0, "2026-03-03", "2026-03-03", "08:10:00", "00:05:00", "clip.mp4", 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_entries.clear();
        m_host = FakeScheduleHost();
        add(c.program());
        add(c.insert());
        run(berlinTime(2026, 3, 3, 7, 59), berlinTime(2026, 3, 3, 12, 0));
        EXPECT_EQ(m_host.spans, std::vector<Span>({span("main.pro", berlinTime(2026, 3, 3, 8, 0),
                                                        berlinTime(2026, 3, 3, 9, 0))}));
        EXPECT_EQ(m_host.calls.filter(QStringLiteral("insert")),
                  QStringList({QStringLiteral("insert clip.mp4"), QStringLiteral("end insert")}));
        EXPECT_FALSE(m_host.playing) << "main.pro still plays at 12:00";
        EXPECT_EQ(m_entries[0]->bDone, 0);
        EXPECT_EQ(m_entries[1]->bDone, 0);
    }
}

TEST_F(Schedule, AHolidayEntryStartingAtItsFirstSecondHoldsSingleAndWeeklyEntriesOff)
{
    add(rangeEntry(1, "2026-03-04", "2026-03-05", "07:00:00", "02:00:00", "holiday.pro"));
    add(rangeEntry(0, "2026-03-02", "2026-03-06", "08:00:00", "00:30:00", "a.pro"));
    add(weeklyEntry("1111111", "10:00:00", "00:30:00", "w.pro"));

    // Armed later than the holiday's first second: no hold, the single entry replaces it.
    run(berlinTime(2026, 3, 4, 7, 0, 1), berlinTime(2026, 3, 4, 8, 0));
    EXPECT_FALSE(m_schedule.holidayHold());
    EXPECT_EQ(m_host.program, QStringLiteral("a.pro"));

    // At its first second: held for good, the holiday program keeps playing on the next days.
    m_host.spans.clear();
    run(berlinTime(2026, 3, 4, 6, 59, 59), berlinTime(2026, 3, 6, 12, 0));
    EXPECT_TRUE(m_schedule.holidayHold());
    const auto t = [](int y, int mo, int d, int h, int mi) { return berlinTime(y, mo, d, h, mi); };
    EXPECT_EQ(m_host.spans,
              std::vector<Span>({span("holiday.pro", t(2026, 3, 4, 7, 0), t(2026, 3, 4, 9, 0)),
                                 span("holiday.pro", t(2026, 3, 5, 7, 0), t(2026, 3, 5, 9, 0))}));
}

// Whether timed play may still start something: an entry that plays, a window ahead, a range
// with days left and a weekly entry with a weekday may; windows and ranges that are over, a
// weekly entry without a weekday, an entry that cannot be read, one a holiday hold keeps off
// and a schedule never armed may not. Passes every second from `from` to `to`, then asks at `at`.
TEST(ScheduleStartsLeft, OnlyWhileAnEntryPlaysOrHasAWindowAhead)
{
    const auto t = [](int d, int h, int mi, int s = 0) { return berlinTime(2026, 3, d, h, mi, s); };
    const auto oneOff = [] {
        return rangeEntry(0, "2026-03-02", "2026-03-02", "12:00:00", "00:10:00", "o.pro");
    };
    const auto twoDays = [] {
        return rangeEntry(0, "2026-03-02", "2026-03-03", "12:00:00", "00:10:00", "r.pro");
    };
    const struct
    {
        const char* name;
        std::function<void(TimedPlaySchedule::Entries&)> fill;
        bool armed;
        std::int64_t from, to, at;
        bool left;
    } cases[] = {
        {"a one-off window ahead", [&](auto& e) { e.push_back(oneOff()); }, true, 0, -1, t(2, 11, 0), true},
        {"a one-off window playing", [&](auto& e) { e.push_back(oneOff()); }, true, t(2, 12, 0),
         t(2, 12, 9, 59), t(2, 12, 9, 59), true},
        {"a one-off window played and ended", [&](auto& e) { e.push_back(oneOff()); }, true, t(2, 11, 59),
         t(2, 12, 10), t(2, 12, 10), false},
        {"a one-off window over before arming", [&](auto& e) { e.push_back(oneOff()); }, true, t(2, 13, 0),
         t(2, 13, 0), t(2, 13, 0), false},
        {"a one-off window never armed", [&](auto& e) { e.push_back(oneOff()); }, false, 0, -1, t(2, 11, 0),
         false},
        {"a range with a day left", [&](auto& e) { e.push_back(twoDays()); }, true, t(2, 11, 59),
         t(2, 12, 10), t(2, 12, 10), true},
        {"a range on its last day's first second", [&](auto& e) { e.push_back(twoDays()); }, true, 0, -1,
         t(3, 12, 0), true},
        {"a range past its last day's start", [&](auto& e) { e.push_back(twoDays()); }, true, t(3, 11, 59),
         t(3, 12, 10), t(3, 12, 10), false},
        {"a weekly entry after its window",
         [](auto& e) { e.push_back(weeklyEntry("1000000", "12:00:00", "00:10:00", "w.pro")); }, true,
         t(2, 11, 59), t(2, 12, 10), t(2, 12, 10), true},
        {"a weekly entry without a weekday",
         [](auto& e) { e.push_back(weeklyEntry("0000000", "12:00:00", "00:10:00", "w.pro")); }, true, 0, -1,
         t(2, 11, 0), false},
        {"an entry without a start time",
         [](auto& e) { e.push_back(rangeEntry(0, "2026-03-02", "2026-03-09", "", "00:10:00", "x.pro")); },
         true, 0, -1, t(2, 11, 0), false},
        {"single and weekly entries a holiday hold keeps off",
         [](auto& e) {
             e.push_back(rangeEntry(1, "2026-03-02", "2026-03-03", "08:00:00", "01:00:00", "h.pro"));
             e.push_back(rangeEntry(0, "2026-03-04", "2026-03-09", "08:00:00", "00:10:00", "a.pro"));
             e.push_back(weeklyEntry("1111111", "10:00:00", "00:10:00", "w.pro"));
         },
         true, t(2, 7, 59), t(3, 9, 0), t(3, 9, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimedPlaySchedule::Entries entries;
        c.fill(entries);
        FakeScheduleHost host;
        TimedPlaySchedule schedule(entries, host, berlin());
        schedule.setLimitTexts(QString::fromLatin1(kNoWeekLimit), QString::fromLatin1(kNoDateLimit));
        if (c.armed)
            schedule.Arm();
        for (std::int64_t now = c.from; now <= c.to; ++now) {
            host.now = now;
            schedule.Pass(now);
        }
        EXPECT_EQ(schedule.hasStartsLeft(c.at), c.left);
    }
}

TEST_F(Schedule, AProgramFileThatCannotBeReadLeavesThePlayingProgramAlone)
{
    m_host.program = QStringLiteral("operator.pro");
    m_host.playing = true;
    m_host.missing.insert(QStringLiteral("gone.pro"));
    add(rangeEntry(0, "2026-03-02", "2026-03-09", "08:00:00", "00:30:00", "gone.pro"));
    add(weeklyEntry("1111111", "08:10:00", "00:05:00", "w.pro"));
    run(berlinTime(2026, 3, 2, 7, 59), berlinTime(2026, 3, 2, 8, 31));
    // Tried once in its window; the weekly entry is not held off by a play that never began.
    EXPECT_EQ(m_host.calls, QStringList({"load gone.pro", "load w.pro", "stop", "play", "scheduled stop"}));
    EXPECT_EQ(m_host.spans, std::vector<Span>({span("w.pro", berlinTime(2026, 3, 2, 8, 10),
                                                    berlinTime(2026, 3, 2, 8, 15))}));

    m_host.calls.clear();
    for (std::int64_t t = berlinTime(2026, 3, 3, 7, 59); t <= berlinTime(2026, 3, 3, 8, 1); ++t)
        passAt(t);
    EXPECT_EQ(m_host.calls, QStringList({"load gone.pro"})) << "tried again in its next window";
    EXPECT_TRUE(m_schedule.startFailed(0));
}

// Europe/Berlin: 2026-03-29 02:00 CET becomes 03:00 CEST; 2026-10-25 03:00 CEST becomes 02:00 CET.
// A skipped wall time is read with the offset before the change (02:30 is 03:30 CEST); a
// repeated one is its first occurrence; durations are elapsed time.
TEST_F(Schedule, DaylightSavingChangesReadWallTimesOneWay)
{
    add(weeklyEntry("1111111", "02:30:00", "00:10:00", "n.pro"));
    add(weeklyEntry("1111111", "01:50:00", "00:20:00", "m.pro"));
    run(utcTime(2026, 3, 28, 23, 0), utcTime(2026, 3, 29, 3, 0));
    EXPECT_EQ(m_host.spans,
              std::vector<Span>({span("m.pro", utcTime(2026, 3, 29, 0, 50), utcTime(2026, 3, 29, 1, 10)),
                                 span("n.pro", utcTime(2026, 3, 29, 1, 30), utcTime(2026, 3, 29, 1, 40))}));

    m_host.spans.clear();
    run(utcTime(2026, 10, 24, 22, 0), utcTime(2026, 10, 25, 3, 0));
    EXPECT_EQ(m_host.spans,
              std::vector<Span>({span("m.pro", utcTime(2026, 10, 24, 23, 50), utcTime(2026, 10, 25, 0, 10)),
                                 span("n.pro", utcTime(2026, 10, 25, 0, 30), utcTime(2026, 10, 25, 0, 40))}))
        << "played once each, not again in the repeated hour";
}

TEST_F(Schedule, WindowsRunAcrossMidnightMonthEndsAndLeapDays)
{
    add(rangeEntry(0, "2028-02-28", "2028-03-01", "23:59:00", "00:02:00", "leap.pro"));
    add(weeklyEntry("0000001", "23:30:00", "01:00:00", "late.pro")); // Sunday only
    run(berlinTime(2028, 2, 27, 23, 0), berlinTime(2028, 3, 2, 0, 5));
    const auto t = [](int y, int mo, int d, int h, int mi) { return berlinTime(y, mo, d, h, mi); };
    EXPECT_EQ(m_host.spans, std::vector<Span>({
                                // The Sunday play ends on Monday, a day the entry does not run.
                                span("late.pro", t(2028, 2, 27, 23, 30), t(2028, 2, 28, 0, 30)),
                                span("leap.pro", t(2028, 2, 28, 23, 59), t(2028, 2, 29, 0, 1)),
                                span("leap.pro", t(2028, 2, 29, 23, 59), t(2028, 3, 1, 0, 1)),
                                span("leap.pro", t(2028, 3, 1, 23, 59), t(2028, 3, 2, 0, 1)),
                            }));
}

TEST_F(Schedule, EntriesWhoseTextsCannotBeReadAreSkipped)
{
    add(rangeEntry(0, "2026-03-02", "2026-03-09", "08:00:00", "", "no-duration.pro"));
    add(rangeEntry(0, "2026-03-02", "2026-03-09", "24:00:00", "00:10:00", "bad-time.pro"));
    add(rangeEntry(0, "2026-02-30", "2026-03-09", "08:00:00", "00:10:00", "bad-date.pro"));
    add(rangeEntry(7, "2026-03-02", "2026-03-09", "08:00:00", "00:10:00", "bad-mode.pro"));
    add(rangeEntry(0, "2026-03-02", "2026-03-09", "08:00:00", "00:10:00", "bad-command.pro", 5));
    add(rangeEntry(0, "2026-03-02", "2026-03-09", "08:00:00", "00:10:00", "good.pro"));
    run(berlinTime(2026, 3, 2, 7, 59), berlinTime(2026, 3, 2, 8, 11));
    EXPECT_EQ(m_host.calls, QStringList({"load good.pro", "play", "scheduled stop"}));
}

QStringList g_scheduleLog;

void keepScheduleLines(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("corvane.schedule"))
        g_scheduleLog << text;
}

// Very many entries that cannot be read, or whose program files cannot be read when they
// start together, are said in one line each, naming how many and the first, not in a line
// per entry.
TEST_F(Schedule, UnreadableEntriesAreSaidInOneLine)
{
    for (int i = 0; i < 5000; ++i)
        add(rangeEntry(0, "2026-03-02", "2026-03-09", "", "00:10:00", "no-start.pro"));
    m_host.missing.insert(QStringLiteral("gone.pro"));
    for (int i = 0; i < 300; ++i)
        add(rangeEntry(0, "2026-03-02", "2026-03-09", "08:00:00", "00:10:00", "gone.pro"));
    g_scheduleLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepScheduleLines);
    run(berlinTime(2026, 3, 2, 7, 59), berlinTime(2026, 3, 2, 8, 1));
    qInstallMessageHandler(previous);
    ASSERT_EQ(g_scheduleLog.size(), 2) << g_scheduleLog.mid(0, 3).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        g_scheduleLog[0].contains(QLatin1String("5000 timed-play entries, the first of them entry 1,")))
        << g_scheduleLog[0].toStdString();
    EXPECT_TRUE(g_scheduleLog[1].contains(QLatin1String("300 timed-play entries")) &&
                g_scheduleLog[1].contains(QLatin1String("gone.pro")))
        << g_scheduleLog[1].toStdString();
}

TEST_F(Schedule, NothingStartsBeforeTheScheduleIsArmedAndEditsAreReadAgain)
{
    add(rangeEntry(0, "2026-03-02", "2026-03-09", "08:00:00", "00:10:00", "a.pro"));
    passAt(berlinTime(2026, 3, 2, 8, 0));
    EXPECT_TRUE(m_host.calls.isEmpty());

    m_schedule.Arm();
    m_entries[0]->strTimeFrom = QStringLiteral("09:00:00"); // an edit in place
    m_schedule.EntriesChanged();
    passAt(berlinTime(2026, 3, 2, 8, 0, 1));
    EXPECT_TRUE(m_host.calls.isEmpty());
    passAt(berlinTime(2026, 3, 2, 9, 0));
    EXPECT_EQ(m_host.calls, QStringList({"load a.pro", "play"}));

    // Another entry put in place of the first one is read without being told.
    m_entries[0] = rangeEntry(0, "2026-03-02", "2026-03-09", "09:00:00", "00:10:00", "b.pro");
    passAt(berlinTime(2026, 3, 2, 9, 0, 1));
    EXPECT_EQ(m_host.calls.last(), QStringLiteral("play"));
    EXPECT_EQ(m_host.program, QStringLiteral("b.pro"));
}

TEST(ScheduleTime, TextsAreReadByPosition)
{
    EXPECT_EQ(ScheduleTime::ParseTime(QStringLiteral("08:30:15")), 8 * 3600 + 30 * 60 + 15);
    EXPECT_EQ(ScheduleTime::ParseTime(QStringLiteral("23:59:59")), 86399);
    for (const char* bad : {"", "8:30:15", "24:00:00", "12:60:00", "12:00:60", "ab:cd:ef"})
        EXPECT_FALSE(ScheduleTime::ParseTime(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(ScheduleTime::ParseDate(QStringLiteral("2028-02-29")), QDate(2028, 2, 29));
    for (const char* bad : {"", "2027-02-29", "1969-12-31", "2026-13-01", "2026-1-01", "No date limit"})
        EXPECT_FALSE(ScheduleTime::ParseDate(QString::fromLatin1(bad))) << bad;
}

TEST(ScheduleTime, WallTimesBecomeInstantsInTheirZone)
{
    struct Case
    {
        QDate date;
        int hour;
        int minute;
        std::int64_t utc;
    } cases[] = {
        {QDate(2026, 1, 15), 12, 0, utcTime(2026, 1, 15, 11, 0)},   // winter, +1
        {QDate(2026, 7, 15), 12, 0, utcTime(2026, 7, 15, 10, 0)},   // summer, +2
        {QDate(2026, 3, 29), 2, 30, utcTime(2026, 3, 29, 1, 30)},   // skipped: 03:30 CEST
        {QDate(2026, 3, 29), 3, 0, utcTime(2026, 3, 29, 1, 0)},     // first time after the change
        {QDate(2026, 10, 25), 2, 30, utcTime(2026, 10, 25, 0, 30)}, // repeated: the first one
        {QDate(2026, 10, 25), 3, 0, utcTime(2026, 10, 25, 2, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScheduleTime::WallToInstant(c.date, c.hour * 3600 + c.minute * 60, berlin()), c.utc)
            << c.date.toString(Qt::ISODate).toStdString() << " " << c.hour << ":" << c.minute;
}

} // namespace
