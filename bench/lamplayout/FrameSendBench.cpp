// Sends 1000-byte payloads through CWinPcap on the near end of a veth pair, timed in one
// run against sending the same finished frames through a plain AF_PACKET socket:
// "x_raw_socket", the sender's time as a ratio to the raw loop's. Does the same for whole
// send passes to the online sub-controller (16 ports of 1024 lamps). The bounds stand next
// to the cases. Needs root; says so and exits 0 without it.
#include "BenchTiming.h"
#include "BenchmarkRunner.h"
#include "CWinPcap.h"
#include "LiveSender.h"
#include "NetnsPair.h"
#include "OnlineFrames.h"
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
    std::vector<std::uint8_t> payload = std::vector<std::uint8_t>(1000);
    std::vector<std::uint8_t> frame;
    LiveSnapshot layout;
    std::vector<std::vector<std::uint8_t>> setFrames; // one send pass, wrapped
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

// The sender's rate at least 0.8 of the raw socket's. Measured 1.09 - 1.11.
constexpr BenchTiming::Goal kSenderGoal{"raw_socket", 1.25};

void BM_SenderVersusRawSocket(benchmark::State& state)
{
    BenchTiming::timeAgainst(
        state, kSenderGoal,
        [&] {
            if (!g_setup.pcap->sendFrame(g_setup.payload.data(), g_setup.payload.size()))
                state.SkipWithError("sendFrame failed");
        },
        [&] { rawSend(state, g_setup.frame); }, blocksOf(1000));
}

// A pass builds its frames and sends them: it costs more than sending finished frames, and
// at 60 passes a second it must leave the send timer room. Measured
// 1.10 - 1.12; bound at about twice that.
constexpr BenchTiming::Goal kPassGoal{"raw_socket", 2.0};

void BM_SendPassVersusRawSocket(benchmark::State& state)
{
    BenchTiming::timeAgainst(
        state, kPassGoal,
        [&] {
            if (LiveSender::sendFrameOnline(*g_setup.pcap, g_setup.layout, 1, true) == 0)
                state.SkipWithError("send pass sent nothing");
        },
        [&] {
            for (const auto& f : g_setup.setFrames)
                rawSend(state, f);
        },
        blocksOf(10));
    state.counters["frames"] = double(g_setup.setFrames.size());
}

BENCHMARK(BM_SenderVersusRawSocket)->UseManualTime()->Iterations(200);
BENCHMARK(BM_SendPassVersusRawSocket)->UseManualTime()->Iterations(200);

bool enterNamespace(const QString& ns)
{
    const QByteArray path = QByteArray("/var/run/netns/") + ns.toLocal8Bit();
    const UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    return fd.valid() && ::setns(fd.get(), CLONE_NEWNET) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    NetnsPair net;
    if (!net.ready()) {
        std::printf("lamplayout_send_bench skipped: %s\n", qPrintable(net.whyNot()));
        return 0;
    }
    // This thread moves into the near namespace; the benchmarks run on it.
    if (!enterNamespace(net.nearNs())) {
        std::printf("lamplayout_send_bench skipped: cannot enter the namespace\n");
        return 0;
    }

    CWinPcap pcap;
    if (!pcap.listDevices() || !pcap.open(net.nearIf())) {
        std::printf("lamplayout_send_bench: cannot open %s\n", qPrintable(net.nearIf()));
        return 1;
    }
    pcap.setSourceIp({{192, 168, 4, 2}});
    g_setup.pcap = &pcap;
    for (std::size_t i = 0; i < g_setup.payload.size(); ++i)
        g_setup.payload[i] = static_cast<std::uint8_t>(i);
    g_setup.frame.resize(UdpFrameEncoder::kFrameBufferSize);
    g_setup.frame.resize(UdpFrameEncoder::encode(pcap.addresses(), g_setup.payload.data(),
                                                 g_setup.payload.size(), g_setup.frame.data()));

    g_setup.layout.portLampCounts.assign(16, 1024);
    g_setup.layout.currentPort = 5;
    const UdpFrameEncoder::Addresses addresses = pcap.addresses();
    OnlineFrames::sendPass(g_setup.layout, 1, true, [&addresses](const std::uint8_t* p, std::size_t n) {
        std::vector<std::uint8_t> wrapped(UdpFrameEncoder::kFrameBufferSize);
        wrapped.resize(UdpFrameEncoder::encode(addresses, p, n, wrapped.data()));
        g_setup.setFrames.push_back(std::move(wrapped));
    });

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
