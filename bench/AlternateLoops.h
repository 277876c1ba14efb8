#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

// Runs a block of `block` calls of `baseline` and then a block of `operation` in every
// iteration, timing each block, so both loops see the same machine load; the iteration's
// time is the operation's. Counters: "per_second" and "baseline_per_second" (calls a
// second) and "x_baseline", the operation's time as a ratio to the baseline's; and
// "x_baseline_cpu", the same ratio of the calling thread's CPU time, which a loaded machine
// taking the processor away from the loop does not change (it leaves out time spent
// waiting for a disk, so it fits work that does not wait).
template <typename Operation, typename Baseline>
void alternateLoops(benchmark::State& state, int block, Operation&& operation, Baseline&& baseline)
{
    using Clock = std::chrono::steady_clock;
    const auto threadCpuSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    };
    double operationSeconds = 0;
    double baselineSeconds = 0;
    double operationCpu = 0;
    double baselineCpu = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        double cpu = threadCpuSeconds();
        for (int i = 0; i < block; ++i)
            baseline();
        benchmark::ClobberMemory();
        baselineSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        baselineCpu += threadCpuSeconds() - cpu;
        start = Clock::now();
        cpu = threadCpuSeconds();
        for (int i = 0; i < block; ++i)
            operation();
        benchmark::ClobberMemory();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        operationCpu += threadCpuSeconds() - cpu;
        operationSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double calls = double(state.iterations()) * block;
    state.counters["per_second"] = operationSeconds > 0 ? calls / operationSeconds : 0;
    state.counters["baseline_per_second"] = baselineSeconds > 0 ? calls / baselineSeconds : 0;
    state.counters["x_baseline"] = baselineSeconds > 0 ? operationSeconds / baselineSeconds : 0;
    state.counters["x_baseline_cpu"] = baselineCpu > 0 ? operationCpu / baselineCpu : 0;
}
