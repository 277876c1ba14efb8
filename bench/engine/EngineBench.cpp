// Stopping 200 play workers, each playing its first item, timed in one run against stopping
// 200 plain threads that wait on a condition variable (set a flag, wake them all, wait until
// each has left its wait): the same shape of work, a signal to every thread and a wait for
// every thread. Neither side's time holds the joins, which the engine leaves to the reaper.
// Counter "x_plain_threads", bounded below; "stop_ms" and "stop_vs_part_bound" (the stop
// as a share of the 150 ms that a stop of the whole engine must keep) for reference.
#include "BenchTiming.h"
#include "Engine.h"
#include "Reaper.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
            m_threads.emplace_back([this] {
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

// Measured 2.3 - 3.2 (the stop 19 - 23 ms); bound at about twice that.
constexpr BenchTiming::Goal kStopGoal{"plain_threads", 6.0};

void BM_EngineStop200Workers(benchmark::State& state)
{
    const CProgramData program = programOfWorkers();
    std::unique_ptr<CEngine> engine;
    std::atomic<int> started{0};
    double leftRunning = 0;
    WaitingThreads plain;
    BenchTiming::Timing timing;
    timing.prepare = [&] {
        // The engine before is gone outside the timing: it waits for the reaper's joins of
        // the ended threads.
        engine.reset();
        started = 0;
        engine = std::make_unique<CEngine>();
        engine->SetItemObserver([&started](const CEngineItem::PlayedItem&) { ++started; });
        engine->SetProgram(program, kNoHandle);
        engine->Start();
        // Every worker is playing its first item before the stop is timed.
        while (started.load() < kPages * kWindowsPerPage)
            std::this_thread::yield();
    };
    timing.prepareBaseline = [&] { plain.start(kPages * kWindowsPerPage); };
    const BenchTiming::Ratio timed = BenchTiming::timeAgainst(
        state, kStopGoal,
        [&] {
            engine->Stop();
            // Ended workers wait for the reaper's join; only a body still running counts.
            leftRunning += engine->LastStopSetAside() + double(Reaper::instance().running());
        },
        [&] { plain.stop(); }, timing);
    engine.reset();
    plain.join();
    state.counters["workers"] = kPages * kWindowsPerPage;
    state.counters["stop_ms"] = timed.operationMs;
    state.counters["stop_vs_part_bound"] = timed.operationMs / kPartBoundMs;
    state.counters["left_running"] = leftRunning;
}
BENCHMARK(BM_EngineStop200Workers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
