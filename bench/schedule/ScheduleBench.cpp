// One pass of the timed-play schedule over 1,000 entries, timed in one run against one pass
// of a plain loop that compares the same instants (range start and end, today's start,
// duration) with now, in the thread's processor time (both only compute): "x_plain_loop",
// bounded below. Each pass is a second after the one before, from 03:00 on: the entries start
// from 06:00 on, so the passes start and end entries on their host, which notes every call
// with the second of the pass that made it. The run fails when its passes did not do their
// work: the host's calls must be those of the same passes made untimed by a schedule of their
// own, and there must be some ("host_calls").
#include "BenchTiming.h"
#include "ScheduleHost.h"
#include "ScheduleTime.h"
#include "TimedPlaySchedule.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

#include <utility>
#include <vector>

namespace {

constexpr int kEntries = 1000;

// A host that does nothing and notes each call: which, and the second of the pass that made it.
class CountingHost final : public ScheduleHost
{
public:
    enum Call
    {
        IsPlaying,
        LoadProgramFile,
        Play,
        Stop,
        InsertPlay,
        EndInsertPlay,
        StopScheduled,
    };
    using Calls = std::vector<std::pair<std::int64_t, Call>>;

    explicit CountingHost(const std::int64_t& now) : m_now(now) { m_calls.reserve(1 << 16); }

    bool isPlaying() const override
    {
        m_calls.emplace_back(m_now, IsPlaying);
        return false;
    }
    bool loadProgramFile(const QString&) override { return note(LoadProgramFile); }
    void play() override { note(Play); }
    void stop() override { note(Stop); }
    void insertPlay(const QString&) override { note(InsertPlay); }
    void endInsertPlay() override { note(EndInsertPlay); }
    void stopScheduled() override { note(StopScheduled); }

    const Calls& calls() const { return m_calls; }

private:
    bool note(Call call)
    {
        m_calls.emplace_back(m_now, call);
        return true;
    }

    const std::int64_t& m_now; // the second of the pass running
    mutable Calls m_calls;
};

// Singles, holidays and weekly entries spread over the day from 06:00 on; none is due at 03:00.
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
    const std::int64_t first = QDateTime(QDate(2026, 3, 25), QTime(3, 0), zone).toSecsSinceEpoch();
    std::int64_t now = first;
    CountingHost host(now);
    TimedPlaySchedule schedule(list, host, zone);
    schedule.setLimitTexts(QStringLiteral("No weekday limit"), QStringLiteral("No date limit"));
    schedule.Arm();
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

    // The same passes, untimed, on a schedule of their own.
    TimedPlaySchedule::Entries sameList = entries();
    std::int64_t at = first;
    CountingHost sameHost(at);
    TimedPlaySchedule same(sameList, sameHost, zone);
    same.setLimitTexts(QStringLiteral("No weekday limit"), QStringLiteral("No date limit"));
    same.Arm();
    for (; at <= now; ++at)
        same.Pass(at);
    state.counters["host_calls"] = double(host.calls().size());
    if (BenchTiming::checkWork(state, !host.calls().empty(), "the passes made no call of their host"))
        BenchTiming::checkWork(state, host.calls() == sameHost.calls(),
                               "the host's calls are not those of the same passes made untimed");
}
BENCHMARK(BM_SchedulePassVersusPlainLoop)->UseManualTime()->Iterations(2000);

} // namespace
