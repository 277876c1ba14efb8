// Sends through the program's network helper, as the window does (HelperCaptureBackend), on the
// near end of a veth pair, timed in one run against sending the same finished frames through a
// plain AF_PACKET socket: "x_raw_socket", the helper's time as a ratio to the raw loop's. The
// cases: a whole send pass to the online sub-controller (16 ports of 1024 lamps), and one debug
// box frame. The bounds stand next to the cases.
//
// It needs root for its network namespaces and fails without them, unless the environment says
// LED_BENCH_WITHOUT_PRIVILEGES=1: then it says it skipped and exits 0.
#include "BenchTiming.h"
#include "BenchmarkRunner.h"
#include "BoxFrames.h"
#include "CAdapterInfo.h"
#include "CWinPcap.h"
#include "HelperCaptureBackend.h"
#include "LiveSender.h"
#include "NetnsPair.h"
#include "OnlineFrames.h"
#include "RawNetworkHelper.h"
#include "UdpFrameEncoder.h"
#include "UniqueFd.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

struct Setup
{
    CWinPcap* pcap = nullptr;
    UniqueFd rawSocket;
    LiveSnapshot layout;
    std::vector<std::vector<std::uint8_t>> passFrames; // one send pass, wrapped as the helper wraps it
    BoxFrames::Frame box{};
    std::size_t boxLength = 0;
    std::vector<std::uint8_t> boxFrame;
};
Setup g_setup;

void rawSend(benchmark::State& state, const std::vector<std::uint8_t>& frame)
{
    if (::send(g_setup.rawSocket.get(), frame.data(), frame.size(), 0) < 0)
        state.SkipWithError("raw send failed");
}

BenchTiming::Timing blocksOf(int calls)
{
    BenchTiming::Timing timing;
    timing.block = calls;
    return timing;
}

// A pass through the helper at most half as dear again as the raw socket's sends of its frames:
// the window builds the payloads, hands them over in one request and waits for the one answer,
// while the helper checks them, wraps them and sends them. The window's thread and the helper
// share the one processor the raw loop runs on (main() pins them), so that the pass is timed by
// the work of both, not by how fast a host wakes an idle processor for the other, and so that a
// loaded machine slows both sides alike. Measured 1.22 - 1.37.
constexpr BenchTiming::Goal kPassGoal{"raw_socket", 1.5};

void BM_SendPassThroughHelperVersusRawSocket(benchmark::State& state)
{
    BenchTiming::timeAgainst(
        state, kPassGoal,
        [&] {
            const std::uint64_t sent = g_setup.pcap->sentFrames();
            LiveSender::sendFrameOnline(*g_setup.pcap, g_setup.layout, 1, true);
            if (g_setup.pcap->sentFrames() - sent != g_setup.passFrames.size())
                state.SkipWithError("the helper did not send the whole pass");
        },
        [&] {
            for (const auto& f : g_setup.passFrames)
                rawSend(state, f);
        },
        blocksOf(10));
    state.counters["frames"] = double(g_setup.passFrames.size());
}

// The debug box gets one frame a tick, a round trip each: some microseconds, at most 50 times a
// second, which is nothing to bound; only reported. Measured 6.3 - 8.0.
constexpr BenchTiming::Goal kBoxFrameGoal{"raw_socket", 0};

void BM_BoxFrameThroughHelperVersusRawSocket(benchmark::State& state)
{
    BenchTiming::timeAgainst(
        state, kBoxFrameGoal,
        [&] {
            if (!g_setup.pcap->sendFrame(g_setup.box.data(), g_setup.boxLength))
                state.SkipWithError("the helper did not send the frame");
        },
        [&] { rawSend(state, g_setup.boxFrame); }, blocksOf(100));
}

BENCHMARK(BM_SendPassThroughHelperVersusRawSocket)->UseManualTime()->Iterations(200);
BENCHMARK(BM_BoxFrameThroughHelperVersusRawSocket)->UseManualTime()->Iterations(200);

bool enterNamespace(const QString& ns)
{
    const QByteArray path = QByteArray("/var/run/netns/") + ns.toLocal8Bit();
    const UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    return fd.valid() && ::setns(fd.get(), CLONE_NEWNET) == 0;
}

// Fails, unless the run was told by hand that it has not the privileges.
int cannotRun(const QString& why)
{
    if (qgetenv("LED_BENCH_WITHOUT_PRIVILEGES") == "1") {
        std::printf("lamplayout_send_bench skipped (LED_BENCH_WITHOUT_PRIVILEGES=1): %s\n", qPrintable(why));
        return 0;
    }
    std::fprintf(stderr, "lamplayout_send_bench cannot run: %s\n", qPrintable(why));
    return 1;
}

std::vector<std::uint8_t> wrap(const UdpFrameEncoder::Addresses& addresses, const std::uint8_t* payload,
                               std::size_t length)
{
    std::vector<std::uint8_t> frame(UdpFrameEncoder::kFrameBufferSize);
    frame.resize(UdpFrameEncoder::encode(addresses, payload, length, frame.data()));
    return frame;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    NetnsPair net;
    if (!net.ready())
        return cannotRun(net.whyNot());
    // This thread moves into the near namespace; the helper is forked there, and the benchmarks
    // run on this thread.
    if (!enterNamespace(net.nearNs()))
        return cannotRun(QStringLiteral("cannot enter the namespace"));
    QString why;
    const std::shared_ptr<RawNetworkHelper> helper = RawNetworkHelper::start(&why);
    if (!helper)
        return cannotRun(why);

    // The helper and this thread on this thread's processor.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0 ||
        sched_setaffinity(helper->processId(), sizeof one, &one) != 0)
        return cannotRun(QStringLiteral("the helper cannot share the benchmark's processor"));
    CWinPcap pcap(std::make_unique<HelperCaptureBackend>(helper));
    if (!pcap.listDevices() || !pcap.open(net.nearIf())) {
        std::fprintf(stderr, "lamplayout_send_bench: cannot open %s\n", qPrintable(net.nearIf()));
        return 1;
    }
    g_setup.pcap = &pcap;

    // What the helper puts on the wire: from the adapter's own addresses, to broadcast.
    UdpFrameEncoder::Addresses addresses;
    QByteArray mac;
    CAdapterInfo adapters;
    if (!adapters.findMac(net.nearIf(), mac))
        return 1;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(mac.constData()), 6, addresses.sourceMac.begin());
    addresses.sourceIp = {{192, 168, 4, 2}};
    g_setup.layout.portLampCounts.assign(16, 1024);
    g_setup.layout.currentPort = 5;
    OnlineFrames::sendPass(g_setup.layout, 1, true, [&addresses](const std::uint8_t* p, std::size_t n) {
        g_setup.passFrames.push_back(wrap(addresses, p, n));
    });
    g_setup.boxLength = BoxFrames::currentPortFrame(g_setup.layout, 1, g_setup.box);
    g_setup.boxFrame = wrap(addresses, g_setup.box.data(), g_setup.boxLength);

    g_setup.rawSocket.reset(::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0));
    sockaddr_ll addr{};
    addr.sll_family = AF_PACKET;
    addr.sll_ifindex = static_cast<int>(if_nametoindex(net.nearIf().toLocal8Bit().constData()));
    if (!g_setup.rawSocket.valid() ||
        ::bind(g_setup.rawSocket.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::perror("raw socket");
        return 1;
    }

    const int status = runBenchmarks(argc, argv);
    g_setup.rawSocket.reset();
    return status;
}
