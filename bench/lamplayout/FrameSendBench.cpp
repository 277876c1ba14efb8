// Sends through the program's network helper, as the window does (HelperCaptureBackend), on the
// near end of a veth pair, timed in one run against the best the window's own process could do
// with a raw socket of its own: "x_raw_socket", the helper's cost as a ratio to the raw socket's.
// The cases: a whole send pass to the online sub-controller (16 ports of 1024 lamps), built and
// handed to the kernel in one sendmmsg call, and one debug box frame, sent with one send call.
// Both sides are timed in processor time, this thread's and the helper process's together (the
// kernel's sending is in them): the work done for a pass, which a loaded machine's scheduling
// does not change, where the wall time of a round trip to another process is mostly the time
// the machine takes to run it. The bounds stand next to the cases. A case fails when its
// sending did not happen: the frames the kernel counts as sent on the adapter during the run
// ("kernel_frames") must be at least those of every pass or frame handed to the helper and to
// the raw socket, and each of the two must answer each call with all of them sent.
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
#include <QFile>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// What the window's own process could do at best with a raw socket: build the pass, wrap each
// payload as the helper wraps it, and hand all the frames to the kernel in one sendmmsg call.
class RawSocketPass
{
public:
    bool open(const QString& interfaceName)
    {
        m_socket.reset(::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0));
        sockaddr_ll address{};
        address.sll_family = AF_PACKET;
        address.sll_ifindex = static_cast<int>(if_nametoindex(interfaceName.toLocal8Bit().constData()));
        return m_socket.valid() &&
               ::bind(m_socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }

    // The frames the kernel took.
    std::size_t send(const LiveSnapshot& layout, const UdpFrameEncoder::Addresses& addresses)
    {
        m_sizes.clear();
        std::size_t at = 0;
        OnlineFrames::sendPass(layout, 1, true, [&](const std::uint8_t* payload, std::size_t length) {
            if (m_frames.size() < at + UdpFrameEncoder::kHeaderSize + length)
                m_frames.resize(2 * (at + UdpFrameEncoder::kHeaderSize + length));
            const std::size_t size =
                UdpFrameEncoder::encode(addresses, payload, length, m_frames.data() + at);
            m_sizes.push_back(size);
            at += size;
        });
        m_messages.assign(m_sizes.size(), mmsghdr{});
        m_pieces.resize(m_sizes.size());
        at = 0;
        for (std::size_t i = 0; i < m_sizes.size(); ++i) {
            m_pieces[i] = iovec{m_frames.data() + at, m_sizes[i]};
            m_messages[i].msg_hdr.msg_iov = &m_pieces[i];
            m_messages[i].msg_hdr.msg_iovlen = 1;
            at += m_sizes[i];
        }
        const int sent = ::sendmmsg(m_socket.get(), m_messages.data(), unsigned(m_messages.size()), 0);
        return sent > 0 ? std::size_t(sent) : 0;
    }

    bool sendFrame(const std::vector<std::uint8_t>& frame)
    {
        return ::send(m_socket.get(), frame.data(), frame.size(), 0) == ssize_t(frame.size());
    }

private:
    UniqueFd m_socket;
    std::vector<std::uint8_t> m_frames;
    std::vector<std::size_t> m_sizes;
    std::vector<mmsghdr> m_messages;
    std::vector<iovec> m_pieces;
};

// The near end of the pair, in this process's namespace.
QString g_interfaceName;

// The frames the kernel has sent on an adapter of this process's network namespace (its
// transmit count in /proc/self/net/dev); 0 when it cannot be read.
std::uint64_t kernelSentFrames(const QString& interfaceName)
{
    QFile table(QStringLiteral("/proc/self/net/dev"));
    if (!table.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name = interfaceName.toLocal8Bit() + ':';
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.startsWith(name))
            continue;
        // Received: bytes, packets and six more; then transmitted: bytes, packets, ...
        const QList<QByteArray> fields = trimmed.mid(name.size()).simplified().split(' ');
        return fields.size() > 9 ? fields.at(9).toULongLong() : 0;
    }
    return 0;
}

// Fails unless the kernel sent at least `expected` frames on the adapter since it had sent
// `before` (other traffic of the adapter, such as its own address announcements, may add a few).
void checkKernelFrames(benchmark::State& state, std::uint64_t before, double expected)
{
    const double sent = double(kernelSentFrames(g_interfaceName) - before);
    state.counters["kernel_frames"] = sent;
    char why[160];
    std::snprintf(why, sizeof why,
                  "the kernel sent %.0f frames, of %.0f handed to the helper and the raw socket", sent,
                  expected);
    BenchTiming::checkWork(state, sent >= expected, why);
}

struct Setup
{
    CWinPcap* pcap = nullptr;
    clockid_t helperClock{}; // the helper process's processor time
    RawSocketPass raw;
    UdpFrameEncoder::Addresses addresses; // what the helper puts on the wire
    LiveSnapshot layout;
    std::size_t passFrames = 0;
    BoxFrames::Frame box{};
    std::size_t boxLength = 0;
    std::vector<std::uint8_t> boxFrame; // wrapped as the helper wraps it
};
Setup g_setup;

// Processor seconds of this thread and of the helper process together.
double processorSeconds()
{
    timespec helper{};
    clock_gettime(g_setup.helperClock, &helper);
    return BenchTiming::threadCpuSeconds() + double(helper.tv_sec) + double(helper.tv_nsec) / 1e9;
}

BenchTiming::Timing blocksOf(int calls)
{
    BenchTiming::Timing timing;
    timing.block = calls;
    timing.seconds = processorSeconds;
    return timing;
}

// A pass through the helper at most twice as dear as the raw socket's: the window builds the
// payloads and hands them over in one request, and the helper checks them, wraps them, sends
// them in one sendmmsg call and answers; the raw socket only builds, wraps and sends. What the
// helper adds is mostly the round trip between two processes on one processor, whose cost
// depends on the machine far more than a send pass's does: measured pinned to two processors,
// alone and with a second copy beside it, 1.10 - 1.18 on the machine the bound was first set on,
// and 1.37 - 1.44 on a paravirtualised one where a system call costs 1.4 us and the round
// trip alone (the debug box case below: its frame through the helper less the raw socket's send)
// 24 - 35 us, against 65 - 105 us for the raw socket's pass (1.43 - 1.49 there while the window
// polled before each request and before each answer). The bound was 1.5 from the first figures;
// at 2.0 it stands on both machines, and a helper whose own work on a pass (its checks and its
// wrapping, about as dear as the raw socket's) took twice as long still breaks it.
constexpr BenchTiming::Goal kPassGoal{"raw_socket", 2.0};

void BM_SendPassThroughHelperVersusRawSocket(benchmark::State& state)
{
    constexpr int kBlock = 10;
    const std::uint64_t sentBefore = kernelSentFrames(g_interfaceName);
    BenchTiming::timeAgainst(
        state, kPassGoal,
        [&] {
            const std::uint64_t sent = g_setup.pcap->sentFrames();
            LiveSender::sendFrameOnline(*g_setup.pcap, g_setup.layout, 1, true);
            if (g_setup.pcap->sentFrames() - sent != g_setup.passFrames)
                state.SkipWithError("the helper did not send the whole pass");
        },
        [&] {
            if (g_setup.raw.send(g_setup.layout, g_setup.addresses) != g_setup.passFrames)
                state.SkipWithError("the raw socket did not send the whole pass");
        },
        blocksOf(kBlock));
    state.counters["frames"] = double(g_setup.passFrames);
    // Each iteration hands a block of passes to the helper and one to the raw socket.
    checkKernelFrames(state, sentBefore,
                      2.0 * double(state.iterations()) * kBlock * double(g_setup.passFrames));
}

// The debug box gets one frame a tick, a round trip each: some microseconds, at most 50 times a
// second, which is nothing to bound; only reported. Measured 6.4 - 8.1.
constexpr BenchTiming::Goal kBoxFrameGoal{"raw_socket", 0};

void BM_BoxFrameThroughHelperVersusRawSocket(benchmark::State& state)
{
    constexpr int kBlock = 100;
    const std::uint64_t sentBefore = kernelSentFrames(g_interfaceName);
    BenchTiming::timeAgainst(
        state, kBoxFrameGoal,
        [&] {
            if (!g_setup.pcap->sendFrame(g_setup.box.data(), g_setup.boxLength))
                state.SkipWithError("the helper did not send the frame");
        },
        [&] {
            if (!g_setup.raw.sendFrame(g_setup.boxFrame))
                state.SkipWithError("raw send failed");
        },
        blocksOf(kBlock));
    checkKernelFrames(state, sentBefore, 2.0 * double(state.iterations()) * kBlock);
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

    // The helper and this thread on this thread's processor: a pass's bytes go from one to the
    // other through that processor's caches, so their processor times do not depend on where
    // the system happens to place the two.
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
    g_interfaceName = net.nearIf();

    if (clock_getcpuclockid(helper->processId(), &g_setup.helperClock) != 0)
        return cannotRun(QStringLiteral("the helper's processor time cannot be read"));

    // What the helper puts on the wire: from the adapter's own addresses, to broadcast.
    UdpFrameEncoder::Addresses& addresses = g_setup.addresses;
    QByteArray mac;
    CAdapterInfo adapters;
    if (!adapters.findMac(net.nearIf(), mac))
        return 1;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(mac.constData()), 6, addresses.sourceMac.begin());
    addresses.sourceIp = {{192, 168, 4, 2}};
    g_setup.layout.portLampCounts.assign(16, 1024);
    g_setup.layout.currentPort = 5;
    g_setup.passFrames =
        std::size_t(OnlineFrames::sendPass(g_setup.layout, 1, true, [](const std::uint8_t*, std::size_t) {}));
    g_setup.boxLength = BoxFrames::currentPortFrame(g_setup.layout, 1, g_setup.box);
    g_setup.boxFrame.resize(UdpFrameEncoder::kFrameBufferSize);
    g_setup.boxFrame.resize(
        UdpFrameEncoder::encode(addresses, g_setup.box.data(), g_setup.boxLength, g_setup.boxFrame.data()));

    if (!g_setup.raw.open(net.nearIf())) {
        std::perror("raw socket");
        return 1;
    }

    return runBenchmarks(argc, argv);
}
