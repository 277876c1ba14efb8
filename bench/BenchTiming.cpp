/*
 * Clocks, medians and the checks that turn timed figures into benchmark errors, with the two
 * timing loops built on them. timeAgainst and timeGrowth make a seconds function from a Clock or
 * the case's own clock, time blocks of calls through timedBlock, keep one figure per block per
 * iteration and take medians once the loop ends. Their ratios then pass through checkGoal, which
 * sets the counters and calls SkipWithError beyond the bound; checkWork and checkCount report the
 * same way when the work itself did not happen.
 */
#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace BenchTiming {

double wallSeconds()
{
    // The steady clock's epoch is arbitrary, so only differences between two readings mean
    // anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double threadCpuSeconds()
{
    timespec now{};
    // Counts only the calling thread's processor time, so work done on other threads or while
    // waiting is left out.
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

// Takes the values by copy so nth_element may reorder them; with an even count it returns the
// upper middle value, e.g. {4, 1, 3, 2} gives 3.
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
    // The ratio's counter is set even without a bound, so every case reports it.
    state.counters[std::string("x_") + goal.baseline] = ratio;
    // A bound of 0 or less only reports and never fails.
    if (goal.bound <= 0)
        return true;
    state.counters["bound"] = goal.bound;
    if (ratio <= goal.bound)
        return true;
    // The message reads, for example, "1.40x plain_write (…), beyond the bound of 1.25x", cut at
    // 255 characters by snprintf.
    char why[256];
    std::snprintf(why, sizeof why, "%.2fx %s%s%s, beyond the bound of %.2fx", ratio, goal.baseline,
                  detail.empty() ? "" : " ", detail.c_str(), goal.bound);
    state.SkipWithError(why);
    return false;
}

bool checkWork(benchmark::State& state, bool done, const char* what)
{
    if (!done)
        state.SkipWithError(what);
    return done;
}

bool checkCount(benchmark::State& state, const char* what, double counted, double expected)
{
    if (counted == expected)
        return true;
    char why[256];
    std::snprintf(why, sizeof why, "%s: %.0f, not %.0f", what, counted, expected);
    state.SkipWithError(why);
    return false;
}

namespace {

// Seconds of `block` calls of `call` on `seconds`.
double timedBlock(const std::function<double()>& seconds, int block, const std::function<void()>& call)
{
    // ClobberMemory keeps the compiler from moving the calls' memory writes past the closing clock
    // reading.
    const double start = seconds();
    for (int i = 0; i < block; ++i)
        call();
    benchmark::ClobberMemory();
    return seconds() - start;
}

std::function<double()> clockOf(Clock clock)
{
    return [clock] { return secondsOn(clock); };
}

} // namespace

Ratio timeAgainst(benchmark::State& state, const Goal& goal, const std::function<void()>& operation,
                  const std::function<void()>& baseline, const Timing& timing)
{
    // The case's own clock wins over timing.clock when one is set.
    const std::function<double()> seconds = timing.seconds ? timing.seconds : clockOf(timing.clock);
    const auto timeBlock = [&timing, &seconds](const std::function<void()>& call) {
        return timedBlock(seconds, timing.block, call);
    };
    std::vector<double> operationSeconds;
    std::vector<double> baselineSeconds;
    const auto timedBaseline = [&] {
        if (timing.prepareBaseline)
            timing.prepareBaseline();
        return timeBlock(baseline);
    };
    // Alternates which side runs first, so neither always runs after the other has filled the
    // caches.
    bool baselineFirst = true;
    for (auto _ : state) {
        double baselineBlock = 0;
        if (baselineFirst)
            baselineBlock = timedBaseline();
        if (timing.prepare)
            timing.prepare();
        const double operationBlock = timeBlock(operation);
        if (!baselineFirst)
            baselineBlock = timedBaseline();
        baselineFirst = !baselineFirst;
        operationSeconds.push_back(operationBlock);
        baselineSeconds.push_back(baselineBlock);
        // Only the operation's block is the iteration time that UseManualTime reports.
        state.SetIterationTime(operationBlock);
    }
    Ratio timed;
    // The ratio is of the two medians, not a median of per-iteration ratios, so one slow block on
    // either side does not move it.
    const double operationBlock = median(std::move(operationSeconds));
    const double baselineBlock = median(std::move(baselineSeconds));
    // Per call: a median block of 0.12 s with block 4 gives 30 ms.
    timed.operationMs = operationBlock * 1e3 / timing.block;
    timed.baselineMs = baselineBlock * 1e3 / timing.block;
    timed.ratio = baselineBlock > 0 ? operationBlock / baselineBlock : 0;
    state.counters["ms"] = timed.operationMs;
    state.counters[std::string(goal.baseline) + "_ms"] = timed.baselineMs;
    // The goal is checked only when no error came earlier, so a failed step stays the error shown.
    if (!state.error_occurred()) {
        char detail[96];
        std::snprintf(detail, sizeof detail, "(%.3f ms against %.3f ms)", timed.operationMs,
                      timed.baselineMs);
        checkGoal(state, goal, timed.ratio, detail);
    }
    return timed;
}

Ratio timeGrowth(benchmark::State& state, const Goal& goal, const char* baselineName, const Sized& small,
                 const Sized& large, Clock clock)
{
    // seconds[0], [1]: the small size's operation and baseline blocks; [2], [3]: the large size's.
    const Sized* sizes[2] = {&small, &large};
    std::vector<double> seconds[4];
    const std::function<double()> clockSeconds = clockOf(clock);
    int turn = 0;
    for (auto _ : state) {
        double largeOperation = 0;
        for (int k = 0; k < 4; ++k) {
            // turn shifts the starting block: turn 0 runs 0, 1, 2, 3 and turn 1 runs 1, 2, 3, 0,
            // so each of the four blocks leads once every four iterations.
            const int which = (k + turn) % 4; // 0, 1: small operation, baseline; 2, 3: large
            const Sized& size = *sizes[which / 2];
            const double block =
                timedBlock(clockSeconds, size.block, which % 2 ? size.baseline : size.operation);
            seconds[which].push_back(block);
            if (which == 2)
                largeOperation = block;
        }
        turn = (turn + 1) % 4;
        state.SetIterationTime(largeOperation);
    }
    const auto ratioOf = [&seconds](int operation) {
        const double baseline = median(seconds[operation + 1]);
        return baseline > 0 ? median(seconds[operation]) / baseline : 0;
    };
    const double smallRatio = ratioOf(0);
    const double largeRatio = ratioOf(2);
    Ratio grown;
    // Growth is the large ratio over the small: 1.5 at the large size and 1.2 at the small give
    // 1.25.
    grown.ratio = smallRatio > 0 ? largeRatio / smallRatio : 0;
    // Times per call at the large size, each block's median divided by large.block.
    grown.operationMs = median(seconds[2]) * 1e3 / large.block;
    grown.baselineMs = median(seconds[3]) * 1e3 / large.block;
    state.counters[std::string("x_") + baselineName + "_small"] = smallRatio;
    state.counters[std::string("x_") + baselineName + "_large"] = largeRatio;
    if (!state.error_occurred()) {
        char detail[96];
        std::snprintf(detail, sizeof detail, "(%.2fx %s at the large size, %.2fx at the small)", largeRatio,
                      baselineName, smallRatio);
        checkGoal(state, goal, grown.ratio, detail);
    }
    return grown;
}

} // namespace BenchTiming
