// Builds the whole frame set of one send pass to the online sub-controller (16 ports of 1024
// lamps), timed in one run against copying the same frames' bytes with memcpy, both in the
// thread's processor time (both only compute): "x_memcpy", bounded below.
#include "BenchTiming.h"
#include "OnlineFrames.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

LiveSnapshot bigLayout()
{
    LiveSnapshot s;
    s.portLampCounts.assign(16, 1024);
    s.currentPort = 5;
    s.lampTypeFound = true;
    s.icNum = 5;
    for (std::size_t i = 0; i < s.gammaTable.size(); ++i)
        s.gammaTable[i] = static_cast<std::uint16_t>(i);
    return s;
}

// Where the frames go: one buffer, as a sender's frame buffer would take them.
struct Collector
{
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(1 << 17);
    std::size_t used = 0;
    void take(const std::uint8_t* p, std::size_t n)
    {
        std::memcpy(bytes.data() + used, p, n);
        used += n;
    }
};

// A pass must leave the send timer most of its period. Building it costs about 3 copies of
// its bytes on this machine under load (a pass of 51 frames in 3 - 4 us); bound at twice that.
constexpr BenchTiming::Goal kBuildGoal{"memcpy", 6.0};

void BM_BuildFrameSetVersusMemcpy(benchmark::State& state)
{
    const LiveSnapshot s = bigLayout();
    std::vector<std::vector<std::uint8_t>> frames;
    OnlineFrames::sendPass(
        s, 1, true, [&frames](const std::uint8_t* p, std::size_t n) { frames.emplace_back(p, p + n); });
    Collector built;
    Collector copied;
    const BenchTiming::Ratio timed = BenchTiming::timeAgainst(
        state, kBuildGoal,
        [&] {
            built.used = 0;
            OnlineFrames::sendPass(s, 1, true,
                                   [&built](const std::uint8_t* p, std::size_t n) { built.take(p, n); });
            benchmark::DoNotOptimize(built.bytes.data());
        },
        [&] {
            copied.used = 0;
            for (const auto& f : frames)
                copied.take(f.data(), f.size());
            benchmark::DoNotOptimize(copied.bytes.data());
        },
        BenchTiming::threadCpuTiming(20));
    state.counters["frames"] = double(frames.size());
    state.counters["bytes"] = static_cast<double>(built.used);
    state.counters["pass_us"] = timed.operationMs * 1e3;
}

BENCHMARK(BM_BuildFrameSetVersusMemcpy)->UseManualTime()->Iterations(2000);

} // namespace
