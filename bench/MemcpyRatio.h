#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

// What measureAgainstMemcpy found: the operation's time as a ratio to the memcpy's, and
// the mean time of each.
struct MemcpyRatio
{
    double ratio;
    double operationMs;
    double memcpyMs;
};

// Times `operation` (after an untimed `prepare`, when given) and a memcpy of `bytes`
// alternately, so both see the same machine load, and reports the operation's time as a
// ratio to the memcpy's (counter "x_memcpy") and the memcpy's mean time ("memcpy_ms").
inline MemcpyRatio measureAgainstMemcpy(benchmark::State& state, std::size_t bytes,
                                        const std::function<void()>& operation,
                                        const std::function<void()>& prepare = {})
{
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes, 0);
    using Clock = std::chrono::steady_clock;
    double operationSeconds = 0;
    double memcpySeconds = 0;
    for (auto _ : state) {
        if (prepare)
            prepare();
        auto start = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
        memcpySeconds += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        operation();
        benchmark::ClobberMemory();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        operationSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const MemcpyRatio timed{memcpySeconds > 0 ? operationSeconds / memcpySeconds : 0,
                            operationSeconds * 1e3 / iterations, memcpySeconds * 1e3 / iterations};
    state.counters["x_memcpy"] = timed.ratio;
    state.counters["memcpy_ms"] = timed.memcpyMs;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    return timed;
}
