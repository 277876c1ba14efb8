// One pass of the timed-play schedule over 1,000 entries, timed in one run against one pass
// of a plain loop that compares the same instants (range start and end, today's start,
// duration) with now, in the thread's processor time (both only compute): "x_plain_loop",
// bounded below.
#include "BenchTiming.h"
#include "ScheduleHost.h"
#include "ScheduleTime.h"
#include "TimedPlaySchedule.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

#include <vector>

namespace {

constexpr int kEntries = 1000;

class IdleHost final : public ScheduleHost
{
public:
    bool isPlaying() const override { return false; }
    bool loadProgramFile(const QString&) override { return true; }
    void play() override {}
    void stop() override {}
    void insertPlay(const QString&) override {}
    void endInsertPlay() override {}
    void stopScheduled() override {}
};

// Singles, holidays and weekly entries spread over the day; none is due at 03:00.
TimedPlaySchedule::Entries entries()
{
    TimedPlaySchedule::Entries list;
    for (int i = 0; i < kEntries; ++i) {
        auto entry = std::make_unique<LedTimer>();
        entry->nMode = i % 3;
        entry->nCommand = i % 5 == 0 ? 1 : 0;
        entry->strTimeFrom = QTime(6 + i % 16, i % 60, 0).toString(QStringLiteral("HH:mm:ss"));
        entry->strTimeTo = QStringLiteral("00:30:00");
        entry->strFile = QStringLiteral("/programs/%1.pro").arg(i);
        if (entry->nMode == 2) {
            entry->bWeekday[i % 7] = 1;
            entry->strDateFrom = QStringLiteral("No date limit");
        } else {
            entry->strDateFrom = QStringLiteral("2026-03-%1").arg(1 + i % 20, 2, 10, QLatin1Char('0'));
            entry->strDateTo = QStringLiteral("2026-04-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            entry->strWeekText = QStringLiteral("No weekday limit");
        }
        list.push_back(std::move(entry));
    }
    return list;
}

struct Times
{
    std::int64_t rangeStart;
    std::int64_t rangeEnd;
    std::int64_t todayStart;
    std::int64_t duration;
};

// Measured 1.5 - 1.7; the bound is the pass's goal.
constexpr BenchTiming::Goal kPassGoal{"plain_loop", 5.0};

void BM_SchedulePassVersusPlainLoop(benchmark::State& state)
{
    const QTimeZone zone("Europe/Berlin");
    TimedPlaySchedule::Entries list = entries();
    IdleHost host;
    TimedPlaySchedule schedule(list, host, zone);
    schedule.setLimitTexts(QStringLiteral("No weekday limit"), QStringLiteral("No date limit"));
    schedule.Arm();
    std::int64_t now = QDateTime(QDate(2026, 3, 25), QTime(3, 0), zone).toSecsSinceEpoch();
    schedule.Pass(now); // reads the texts and the day once

    std::vector<Times> times;
    for (const auto& entry : list) {
        const int start = *ScheduleTime::ParseTime(entry->strTimeFrom);
        const auto from = ScheduleTime::ParseDate(entry->strDateFrom);
        const auto to = ScheduleTime::ParseDate(entry->strDateTo);
        times.push_back({from ? ScheduleTime::WallToInstant(*from, start, zone) : 0,
                         to ? ScheduleTime::WallToInstant(*to, start, zone) : 0,
                         ScheduleTime::WallToInstant(QDate(2026, 3, 25), start, zone), 1800});
    }

    // A pass takes microseconds: blocks of ten, so the clock's own cost does not weigh.
    BenchTiming::timeAgainst(
        state, kPassGoal, [&] { schedule.Pass(++now); },
        [&] {
            int due = 0;
            for (const Times& t : times) {
                const std::int64_t d = t.todayStart - now;
                due += (t.rangeStart < now && now <= t.rangeEnd && d <= 0 && -d < t.duration) ? 1 : 0;
                due += now - t.todayStart == t.duration ? 1 : 0;
            }
            benchmark::DoNotOptimize(due);
        },
        BenchTiming::threadCpuTiming(10));
}
BENCHMARK(BM_SchedulePassVersusPlainLoop)->UseManualTime()->Iterations(2000);

} // namespace
