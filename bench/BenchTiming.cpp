#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace BenchTiming {

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double secondsOn(Clock clock)
{
    return clock == Clock::Wall ? wallSeconds() : threadCpuSeconds();
}

Timing threadCpuTiming(int block)
{
    Timing timing;
    timing.block = block;
    timing.clock = Clock::ThreadCpu;
    return timing;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

bool checkGoal(benchmark::State& state, const Goal& goal, double ratio, const std::string& detail)
{
    state.counters[std::string("x_") + goal.baseline] = ratio;
    if (goal.bound <= 0)
        return true;
    state.counters["bound"] = goal.bound;
    if (ratio <= goal.bound)
        return true;
    char why[256];
    std::snprintf(why, sizeof why, "%.2fx %s%s%s, beyond the bound of %.2fx", ratio, goal.baseline,
                  detail.empty() ? "" : " ", detail.c_str(), goal.bound);
    state.SkipWithError(why);
    return false;
}

Ratio timeAgainst(benchmark::State& state, const Goal& goal, const std::function<void()>& operation,
                  const std::function<void()>& baseline, const Timing& timing)
{
    const auto timedBlock = [&timing](const std::function<void()>& call) {
        const double start = secondsOn(timing.clock);
        for (int i = 0; i < timing.block; ++i)
            call();
        benchmark::ClobberMemory();
        return secondsOn(timing.clock) - start;
    };
    std::vector<double> operationSeconds;
    std::vector<double> baselineSeconds;
    const auto timedBaseline = [&] {
        if (timing.prepareBaseline)
            timing.prepareBaseline();
        return timedBlock(baseline);
    };
    bool baselineFirst = true;
    for (auto _ : state) {
        double baselineBlock = 0;
        if (baselineFirst)
            baselineBlock = timedBaseline();
        if (timing.prepare)
            timing.prepare();
        const double operationBlock = timedBlock(operation);
        if (!baselineFirst)
            baselineBlock = timedBaseline();
        baselineFirst = !baselineFirst;
        operationSeconds.push_back(operationBlock);
        baselineSeconds.push_back(baselineBlock);
        state.SetIterationTime(operationBlock);
    }
    Ratio timed;
    const double operationBlock = median(std::move(operationSeconds));
    const double baselineBlock = median(std::move(baselineSeconds));
    timed.operationMs = operationBlock * 1e3 / timing.block;
    timed.baselineMs = baselineBlock * 1e3 / timing.block;
    timed.ratio = baselineBlock > 0 ? operationBlock / baselineBlock : 0;
    state.counters["ms"] = timed.operationMs;
    state.counters[std::string(goal.baseline) + "_ms"] = timed.baselineMs;
    if (!state.error_occurred()) {
        char detail[96];
        std::snprintf(detail, sizeof detail, "(%.3f ms against %.3f ms)", timed.operationMs,
                      timed.baselineMs);
        checkGoal(state, goal, timed.ratio, detail);
    }
    return timed;
}

} // namespace BenchTiming
