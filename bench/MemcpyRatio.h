#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

// Times `operation` and a memcpy of `bytes` alternately, so both see the same machine
// load, and reports the operation's time as a ratio to the memcpy's (counter "x_memcpy").
inline void measureAgainstMemcpy(benchmark::State& state, std::size_t bytes,
                                 const std::function<void()>& operation)
{
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes, 0);
    using Clock = std::chrono::steady_clock;
    double operationSeconds = 0;
    double memcpySeconds = 0;
    for (auto _ : state) {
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
    state.counters["x_memcpy"] = memcpySeconds > 0 ? operationSeconds / memcpySeconds : 0;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
