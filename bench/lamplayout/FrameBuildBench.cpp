// Builds the whole frame set of one send pass to the online sub-controller (16 ports of 1024
// lamps), and as the baseline copies the same bytes with memcpy, and reports both with their ratio.
#include "BenchMedian.h"
#include "OnlineFrames.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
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

void BM_BuildFrameSet(benchmark::State& state)
{
    const LiveSnapshot s = bigLayout();
    Collector out;
    int frames = 0;
    for (auto _ : state) {
        out.used = 0;
        frames = OnlineFrames::sendPass(s, 1, true,
                                        [&out](const std::uint8_t* p, std::size_t n) { out.take(p, n); });
        benchmark::DoNotOptimize(out.bytes.data());
    }
    state.counters["frames"] = frames;
    state.counters["bytes"] = static_cast<double>(out.used);
    state.SetItemsProcessed(state.iterations());
}

void BM_MemcpySameBytes(benchmark::State& state)
{
    const LiveSnapshot s = bigLayout();
    std::vector<std::vector<std::uint8_t>> frames;
    OnlineFrames::sendPass(
        s, 1, true, [&frames](const std::uint8_t* p, std::size_t n) { frames.emplace_back(p, p + n); });
    Collector out;
    for (auto _ : state) {
        out.used = 0;
        for (const auto& f : frames)
            out.take(f.data(), f.size());
        benchmark::DoNotOptimize(out.bytes.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BuildFrameSet)->Repetitions(3);
BENCHMARK(BM_MemcpySameBytes)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double build = reporter.medianOf("BM_BuildFrameSet");
    const double copy = reporter.medianOf("BM_MemcpySameBytes");
    if (build > 0 && copy > 0)
        std::printf("frame set of 16 ports x 1024 lamps: built in %.1f us, memcpy of its bytes %.1f us, "
                    "ratio %.2f (target: under 1000 us)\n",
                    build * 1e6, copy * 1e6, build / copy);
    return 0;
}
