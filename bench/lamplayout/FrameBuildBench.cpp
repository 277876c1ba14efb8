// Builds the whole frame set of one send pass to the online sub-controller (16 ports of 1024
// lamps), timed in one run against a plain loop writing the same frames' bytes, both in the
// thread's processor time (both only compute): "x_plain_loop", bounded below. The case fails,
// naming what is missing, when a pass is not the 51 frames of 51,018 bytes the protocol makes of
// this layout, before the plain loop takes anything from it.
#include "BenchTiming.h"
#include "OnlineFrames.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kPorts = 16;
// A pass of kPorts ports of 1024 RGB lamps, as the protocol lays it out: the start command, one
// port table, three pixel frames a port (1440, 1440 and 192 bytes of colour) and the gamma table.
constexpr double kPassFrames = 1 + 1 + 3 * kPorts + 1;
constexpr double kPassBytes = 500                     // the start command
                              + 7 + 13 * kPorts + 4   // the port table: head, an entry a port, tail
                              + kPorts * (3 * (9 + 4) // each pixel frame's head and tail
                                          + 1024 * 3) // a port's colour bytes
                              + 523;                  // the gamma table
static_assert(kPassBytes == 51018, "the pass of this layout");

LiveSnapshot bigLayout()
{
    LiveSnapshot s;
    s.portLampCounts.assign(kPorts, 1024);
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

// The baseline: the same pass written by a plain loop into the buffer. The frames that carry
// no lamp data (the start command, the port table and the gamma table) are copied as built
// once; every pixel frame is written field by field, its dots' colour bytes one dot after
// another (red for the current port's lamps, dark for every other dot), its tail after them.
class PlainPass
{
public:
    PlainPass(const LiveSnapshot& layout, const std::vector<std::vector<std::uint8_t>>& frames)
        : m_layout(layout), m_head(frames.begin(), frames.begin() + 2), m_gamma(frames.back())
    {
    }

    void write(Collector& out) const
    {
        for (const auto& frame : m_head)
            out.take(frame.data(), frame.size());
        for (int port = 0; port < m_layout.portCount(); ++port) {
            const bool current = port == m_layout.currentPort;
            const int lamps = m_layout.portLampCounts[std::size_t(port)];
            for (std::size_t offset = 0; offset < OnlineFrames::kRgbPortBytes;
                 offset += OnlineFrames::kChunkSize) {
                const std::size_t length =
                    std::min(OnlineFrames::kChunkSize, OnlineFrames::kRgbPortBytes - offset);
                std::uint8_t* at = out.bytes.data() + out.used;
                const std::uint8_t head[] = {0xaa,
                                             0xbb,
                                             0x06,
                                             0x05,
                                             OnlineFrames::kPixelData,
                                             std::uint8_t(port >> 8),
                                             std::uint8_t(port),
                                             std::uint8_t(length >> 8),
                                             std::uint8_t(length)};
                std::memcpy(at, head, sizeof head);
                at += sizeof head;
                for (std::size_t dot = offset / 3; dot < (offset + length) / 3; ++dot) {
                    const bool lit = current && int(dot) < lamps;
                    *at++ = lit ? 0xff : 0x00;
                    *at++ = 0x00;
                    *at++ = 0x00;
                }
                const std::uint8_t tail[] = {0xaa, 0xbb, 0xcc, 0xdd};
                std::memcpy(at, tail, sizeof tail);
                out.used += sizeof head + length + sizeof tail;
            }
        }
        out.take(m_gamma.data(), m_gamma.size());
    }

private:
    const LiveSnapshot& m_layout;
    std::vector<std::vector<std::uint8_t>> m_head; // the start command and the port table
    std::vector<std::uint8_t> m_gamma;
};

// A pass must leave the send timer most of its period. Measured 0.45 - 0.59 pinned to two
// processors, alone and with a second copy beside it; bound at about twice the highest. (Against
// a memcpy of the finished frames, which lie in the caches, it measured 3 - 4 on one machine,
// a figure that moves with the machine's caches.)
constexpr BenchTiming::Goal kBuildGoal{"plain_loop", 1.2};

void BM_BuildFrameSetVersusPlainLoop(benchmark::State& state)
{
    const LiveSnapshot s = bigLayout();
    std::vector<std::vector<std::uint8_t>> frames;
    std::size_t bytes = 0;
    OnlineFrames::sendPass(s, 1, true, [&](const std::uint8_t* p, std::size_t n) {
        frames.emplace_back(p, p + n);
        bytes += n;
    });
    // The plain loop copies the frames without lamp data from this pass: only a whole one will do.
    if (!BenchTiming::checkCount(state, "frames a pass built", double(frames.size()), kPassFrames) ||
        !BenchTiming::checkCount(state, "bytes a pass built", double(bytes), kPassBytes))
        return;
    const PlainPass plainPass(s, frames);
    Collector built;
    Collector written;
    const BenchTiming::Ratio timed = BenchTiming::timeAgainst(
        state, kBuildGoal,
        [&] {
            built.used = 0;
            OnlineFrames::sendPass(s, 1, true,
                                   [&built](const std::uint8_t* p, std::size_t n) { built.take(p, n); });
            benchmark::DoNotOptimize(built.bytes.data());
        },
        [&] {
            written.used = 0;
            plainPass.write(written);
            benchmark::DoNotOptimize(written.bytes.data());
        },
        BenchTiming::threadCpuTiming(20));
    // The baseline is the same work only while it writes the same bytes.
    if (BenchTiming::checkCount(state, "bytes the last timed pass built", double(built.used), kPassBytes))
        BenchTiming::checkWork(
            state,
            written.used == built.used &&
                std::equal(built.bytes.begin(), built.bytes.begin() + built.used, written.bytes.begin()),
            "the plain loop's pass differs from the built one");
    state.counters["frames"] = double(frames.size());
    state.counters["bytes"] = static_cast<double>(built.used);
    state.counters["pass_us"] = timed.operationMs * 1e3;
}

BENCHMARK(BM_BuildFrameSetVersusPlainLoop)->UseManualTime()->Iterations(2000);

} // namespace
