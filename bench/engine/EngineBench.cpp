// Stopping 200 play workers, as a ratio to the bound a stop of the whole engine must keep
// (150 ms; counter "stop_vs_bound", target at most 1).
#include "Engine.h"
#include "Reaper.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr int kPages = 20;
constexpr int kWindowsPerPage = 10; // 200 workers
constexpr double kStopBoundMs = 150.0;

using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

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

void BM_EngineStop200Workers(benchmark::State& state)
{
    const CProgramData program = programOfWorkers();
    double stopMs = 0;
    double leftRunning = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::atomic<int> started{0};
        auto engine = std::make_unique<CEngine>();
        engine->SetItemObserver([&started](const CEngineItem::PlayedItem&) { ++started; });
        engine->SetProgram(program, kNoHandle);
        engine->Start();
        // Every worker is playing its first item before the stop is timed.
        while (started.load() < kPages * kWindowsPerPage)
            std::this_thread::yield();
        state.ResumeTiming();

        const auto start = SteadyClock::now();
        engine->Stop();
        stopMs += msSince(start);

        state.PauseTiming();
        // Ended workers wait for the reaper's join; only a body still running counts.
        leftRunning += engine->LastStopSetAside() + double(Reaper::instance().running());
        // Gone outside the timing: it waits for the reaper's joins of the ended threads.
        engine.reset();
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["workers"] = kPages * kWindowsPerPage;
    state.counters["stop_ms"] = stopMs / runs;
    state.counters["stop_vs_bound"] = stopMs / runs / kStopBoundMs;
    state.counters["left_running"] = leftRunning;
}
BENCHMARK(BM_EngineStop200Workers)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
