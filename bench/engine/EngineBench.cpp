// Stopping 200 play workers, each playing its first item, timed in one run against stopping
// 200 plain threads that wait on a condition variable (set a flag, wake them all, wait until
// each has left its wait): the same shape of work, a signal to every thread and a wait for
// every thread. Neither side's time holds the joins, which the engine leaves to the reaper.
// The plain threads run at the workers' priority. Counter "x_plain_threads", bounded below;
// "stop_ms", the median stop in wall time, and "worst_stop_ms", the slowest: every stop must
// keep the 150 ms that a stop of the whole engine must keep, counted in plain stops of the same
// run ("worst_x_plain_threads", see kWorstStopGoal; "stop_vs_part_bound", the median's share of
// the 150 ms). A run fails when its work did not happen: when the workers did not
// all start playing before a stop, when a stop left a worker running (one set aside, or
// whose body the reaper still waits for: "left_running"), or when a stop did not end and let
// go of every worker ("stopped_workers", counted by the workers the engine no longer holds).
#include "BenchTiming.h"
#include "Engine.h"
#include "Reaper.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kPages = 20;
constexpr int kWindowsPerPage = 10; // 200 workers
constexpr double kPartBoundMs = 150.0;

// Half the windows play effect files in a text player, half VCD/DVD items that play nothing.
CProgramData programOfWorkers()
{
    CProgramData program;
    for (int page = 0; page < kPages; ++page) {
        RECT pageRect;
        pageRect.right = 320;
        pageRect.bottom = 160;
        program.AddPage(0, pageRect, 0);
        for (int window = 0; window < kWindowsPerPage; ++window) {
            RECT rect;
            rect.right = 32;
            rect.bottom = 16;
            const bool effect = window % 2 == 0;
            program.AddWindow(page, effect ? KindFile : KindVcd, rect);
            program.AddItem(page, window, effect ? KindFile : KindVcd,
                            effect ? QStringLiteral("/none/show.eff") : QStringLiteral("disc"));
        }
    }
    return program;
}

// How much nicer than the process the engine runs its workers (below normal priority); the
// baseline's threads run so too, so that other programs on the same processors take as much
// from both.
constexpr int kWorkerNiceness = 5;

// The baseline's threads: each waits until the flag is set, then says it has left.
class WaitingThreads
{
public:
    // Joins the threads of the stop before, then starts `count` waiting ones.
    void start(int count)
    {
        join();
        m_stop = false;
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this, niceness = ::getpriority(PRIO_PROCESS, 0) + kWorkerNiceness] {
                ::setpriority(PRIO_PROCESS, id_t(::gettid()), niceness);
                std::unique_lock<std::mutex> lock(m_mutex);
                ++m_waiting;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_stop; });
                --m_waiting;
                m_changed.notify_all();
            });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this, count] { return m_waiting == count; });
    }
    // Wakes every thread and waits until each has left its wait.
    void stop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_stop = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_waiting == 0; });
    }
    void join()
    {
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// Measured 3.4 - 5.3 (the median stop 11 - 17 ms, the slowest 17 - 58 ms); bound at about
// twice the highest, which still fails a stop three times as slow as the usual. The median of
// thirty stops: a stop of 200 threads on two processors that other programs share is timed
// by what they run meanwhile.
constexpr BenchTiming::Goal kStopGoal{"plain_threads", 10.0};
// The slowest stop of the run, against the median plain stop: the 150 ms of a whole engine's
// stop, where a plain stop took some 3 ms (a median stop of 11 - 17 ms at 3.4 - 5.3 plain
// stops when the 150 ms were set): at most 50 plain stops. Held in wall milliseconds the bound failed on a
// machine loaded by other programs' builds (slowest stops of 159 - 235 ms, pinned to two processors under a
// load of 25 to 30 on 8 cores) that slowed the plain stops too (their median 6.7 - 7.8 ms against 3 ms).
// Measured 9.3 - 20.7 (the slowest stop 47 - 164 ms) under loads of 7 to 30.
constexpr BenchTiming::Goal kWorstStopGoal{"plain_threads", 50.0};
// The longest the workers may take to start playing before a stop is timed.
constexpr std::chrono::seconds kStartDeadline{60};

// Notes which workers have reported an item (a worker whose items end at once reports again
// and again), for a wait that sleeps until all have: a wait that spun would take a processor
// from the other programs on the machine, and from a second copy of this benchmark beside it.
class StartedWorkers
{
public:
    void reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started.assign(std::size_t(kPages * kWindowsPerPage), false);
        m_count = 0;
    }
    void add(const CEngineItem::PlayedItem& played)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const std::size_t worker = std::size_t(played.page * kWindowsPerPage + played.window);
            if (worker >= m_started.size() || m_started[worker])
                return;
            m_started[worker] = true;
            ++m_count;
        }
        m_changed.notify_all();
    }
    // False when not every worker has started by the deadline.
    bool waitForAll()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kStartDeadline, [this] { return m_count == int(m_started.size()); });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<bool> m_started; // by page * kWindowsPerPage + window
    int m_count = 0;
};

void BM_EngineStop200Workers(benchmark::State& state)
{
    const CProgramData program = programOfWorkers();
    std::unique_ptr<CEngine> engine;
    StartedWorkers started;
    // The workers of the engine before its stop, held weakly: a worker that ended is let go by
    // the engine, and one still running holds itself.
    std::vector<std::weak_ptr<CEngineItem>> stopping;
    int stoppedWorkers = 0;
    const auto countStopped = [&] {
        for (const std::weak_ptr<CEngineItem>& worker : stopping)
            stoppedWorkers += worker.expired() ? 1 : 0;
        stopping.clear();
    };
    double leftRunning = 0;
    double worstStopMs = 0;
    WaitingThreads plain;
    BenchTiming::Timing timing;
    timing.prepare = [&] {
        countStopped();
        // The engine before is gone outside the timing: it waits for the reaper's joins of
        // the ended threads.
        engine.reset();
        started.reset();
        engine = std::make_unique<CEngine>();
        engine->SetItemObserver([&started](const CEngineItem::PlayedItem& played) { started.add(played); });
        engine->SetProgram(program, kNoHandle);
        engine->Start();
        // Every worker is playing its first item before the stop is timed.
        if (!started.waitForAll())
            state.SkipWithError("the workers did not all start playing before a stop");
        stopping.assign(engine->Workers().begin(), engine->Workers().end());
    };
    timing.prepareBaseline = [&] { plain.start(kPages * kWindowsPerPage); };
    const BenchTiming::Ratio timed = BenchTiming::timeAgainst(
        state, kStopGoal,
        [&] {
            const double start = BenchTiming::wallSeconds();
            engine->Stop();
            worstStopMs = std::max(worstStopMs, (BenchTiming::wallSeconds() - start) * 1e3);
            // Ended workers wait for the reaper's join; only a body still running counts.
            const double left = engine->LastStopSetAside() + double(Reaper::instance().running());
            leftRunning += left;
            if (left > 0) {
                char why[64];
                std::snprintf(why, sizeof why, "a stop left %.0f worker(s) running", left);
                state.SkipWithError(why);
            }
        },
        [&] { plain.stop(); }, timing);
    countStopped();
    engine.reset();
    plain.join();
    state.counters["stopped_workers"] = stoppedWorkers;
    BenchTiming::checkCount(state, "workers the stops ended and let go", stoppedWorkers,
                            double(state.iterations()) * kPages * kWindowsPerPage);
    state.counters["workers"] = kPages * kWindowsPerPage;
    state.counters["stop_ms"] = timed.operationMs;
    state.counters["stop_vs_part_bound"] = timed.operationMs / kPartBoundMs;
    state.counters["worst_stop_ms"] = worstStopMs;
    state.counters["left_running"] = leftRunning;
    const double worstRatio = timed.baselineMs > 0 ? worstStopMs / timed.baselineMs : 0;
    state.counters["worst_x_plain_threads"] = worstRatio;
    state.counters["worst_bound"] = kWorstStopGoal.bound;
    if (worstRatio > kWorstStopGoal.bound && !state.error_occurred()) {
        char why[160];
        std::snprintf(why, sizeof why,
                      "a stop of %.1f ms, %.1fx plain_threads (%.2f ms), beyond the bound of %.0fx",
                      worstStopMs, worstRatio, timed.baselineMs, kWorstStopGoal.bound);
        state.SkipWithError(why);
    }
}
BENCHMARK(BM_EngineStop200Workers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
