// Sends 1000-byte payloads through CWinPcap on the near end of a veth pair, and the same
// finished frames through a plain AF_PACKET socket, and reports their rates as a ratio.
// Does the same for whole send passes to the online sub-controller (16 ports of 1024 lamps).
#include "BenchMedian.h"
#include "CWinPcap.h"
#include "LiveSender.h"
#include "NetnsPair.h"
#include "OnlineFrames.h"
#include "UdpFrameEncoder.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

struct Setup
{
    CWinPcap* pcap = nullptr;
    int rawSocket = -1;
    std::vector<std::uint8_t> payload = std::vector<std::uint8_t>(1000);
    std::vector<std::uint8_t> frame;
    LiveSnapshot layout;
    std::vector<std::vector<std::uint8_t>> setFrames; // one send pass, wrapped
};
Setup g_setup;

void BM_RawPacketSocket(benchmark::State& state)
{
    for (auto _ : state) {
        if (::send(g_setup.rawSocket, g_setup.frame.data(), g_setup.frame.size(), 0) < 0)
            state.SkipWithError("raw send failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PelmarkSender(benchmark::State& state)
{
    for (auto _ : state) {
        if (!g_setup.pcap->sendFrame(g_setup.payload.data(), g_setup.payload.size()))
            state.SkipWithError("sendFrame failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RawFrameSet(benchmark::State& state)
{
    for (auto _ : state) {
        for (const auto& f : g_setup.setFrames) {
            if (::send(g_setup.rawSocket, f.data(), f.size(), 0) < 0)
                state.SkipWithError("raw send failed");
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PelmarkFrameSet(benchmark::State& state)
{
    for (auto _ : state) {
        if (LiveSender::sendFrameOnline(*g_setup.pcap, g_setup.layout, 1, true) == 0)
            state.SkipWithError("send pass sent nothing");
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RawPacketSocket)->MinTime(1.0)->Repetitions(3);
BENCHMARK(BM_PelmarkSender)->MinTime(1.0)->Repetitions(3);
BENCHMARK(BM_RawFrameSet)->MinTime(1.0)->Repetitions(3);
BENCHMARK(BM_PelmarkFrameSet)->MinTime(1.0)->Repetitions(3);

// Keeps each run's frames per second so the ratio can be printed at the end.
class RateReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end())
                rates[run.run_name.function_name].push_back(it->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> rates;
};

bool enterNamespace(const QString& ns)
{
    const QByteArray path = QByteArray("/var/run/netns/") + ns.toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::setns(fd, CLONE_NEWNET) == 0;
    ::close(fd);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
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
    g_setup.frame.resize(UdpFrameEncoder::encode(pcap.addresses(), g_setup.payload.data(), g_setup.payload.size(),
                                                 g_setup.frame.data()));

    g_setup.layout.portLampCounts.assign(16, 1024);
    g_setup.layout.currentPort = 5;
    const UdpFrameEncoder::Addresses addresses = pcap.addresses();
    OnlineFrames::sendPass(g_setup.layout, 1, true, [&addresses](const std::uint8_t* p, std::size_t n) {
        std::vector<std::uint8_t> wrapped(UdpFrameEncoder::kFrameBufferSize);
        wrapped.resize(UdpFrameEncoder::encode(addresses, p, n, wrapped.data()));
        g_setup.setFrames.push_back(std::move(wrapped));
    });

    g_setup.rawSocket = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
    sockaddr_ll addr{};
    addr.sll_family = AF_PACKET;
    addr.sll_ifindex = static_cast<int>(if_nametoindex(net.nearIf().toLocal8Bit().constData()));
    if (g_setup.rawSocket < 0 || ::bind(g_setup.rawSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::perror("raw socket");
        return 1;
    }

    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ::close(g_setup.rawSocket);

    const double raw = median(reporter.rates["BM_RawPacketSocket"]);
    const double ours = median(reporter.rates["BM_PelmarkSender"]);
    if (raw > 0 && ours > 0)
        std::printf("frames per second, 1000-byte payloads: sender %.0f, raw loop %.0f, ratio %.2f (target 0.8)\n",
                    ours, raw, ours / raw);
    const double rawSets = median(reporter.rates["BM_RawFrameSet"]);
    const double ourSets = median(reporter.rates["BM_PelmarkFrameSet"]);
    if (rawSets > 0 && ourSets > 0)
        std::printf("frame sets per second, 16 ports x 1024 lamps (%zu frames): send pass %.0f, raw loop %.0f, "
                    "ratio %.2f (target: at least 60 sets per second)\n",
                    g_setup.setFrames.size(), ourSets, rawSets, ourSets / rawSets);
    return 0;
}
