// Builds the whole frame set of one send pass to the online sub-controller (16 ports of 1024
// lamps), and as the baseline copies the same bytes with memcpy, the two loops alternating in
// one benchmark; "x_baseline" is the build's time as a ratio to the copy's (target: a pass
// well under 1000 us).
#include "AlternateLoops.h"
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

void BM_BuildFrameSetVersusMemcpy(benchmark::State& state)
{
    const LiveSnapshot s = bigLayout();
    std::vector<std::vector<std::uint8_t>> frames;
    OnlineFrames::sendPass(
        s, 1, true, [&frames](const std::uint8_t* p, std::size_t n) { frames.emplace_back(p, p + n); });
    Collector built;
    Collector copied;
    alternateLoops(
        state, 20,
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
        });
    state.counters["frames"] = double(frames.size());
    state.counters["bytes"] = static_cast<double>(built.used);
    state.counters["pass_us"] =
        state.counters["per_second"] > 0 ? 1e6 / double(state.counters["per_second"]) : 0;
}

BENCHMARK(BM_BuildFrameSetVersusMemcpy)->UseManualTime()->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
