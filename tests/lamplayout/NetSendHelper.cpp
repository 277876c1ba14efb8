// Runs inside the near network namespace.
//   <adapter>         lists adapters, opens the named one itself, resolves the addresses (ARP for
//                     a.b.c.1) and sends the test payloads.
//   helper <adapter>  starts the program's network helper and, as a window taken over by foreign
//                     code would, asks it what the program never asks (an empty request first);
//                     then sends the program's own frames through it, as the window does; then
//                     closes the window's side and sees whether the helper ends.
//   probes <adapter>  starts the helper and, as foreign code in the window could, asks it for a
//                     probe of 1000 ms and then for probes of 200 ms back to back for three and a
//                     half seconds, while the adapter's flags are read every millisecond.
//   moved <adapter>   starts the helper and sends send passes through it as the window does:
//                     two from the adapter's addresses as they are, two after its hardware
//                     address became 02:00:00:00:4e:02 and its IPv4 address 192.168.4.3 (the
//                     addresses resolved again), two after it lost its IPv4 address.
//   renamed <adapter> starts the helper and sends send passes through it as the window does:
//                     two as the adapter is, two after it was renamed to <adapter>r and another
//                     adapter (hardware address 02:00:00:00:4e:09, IPv4 address 10.9.9.9) took
//                     its old name; the addresses are resolved again after the rename.
// Prints what it did, one item a line:
//   DEVICE <name> <ipv4>      every listed adapter
//   ASKED <what> <status>     helper, probes: each foreign request and how the helper answered it
//   DEST <hex MAC>            the resolved destination
//   FRAME <hex>               each frame as built, in send order
//   HELPER-ENDED 0|1          helper: whether the helper ended once the window's side closed
//   PROBES <ran> <refused>    probes: the probes of 200 ms that ran and those refused
//   SHARE <per mille>         probes: the part of the samples that found the adapter promiscuous
//   ELAPSED <ms>              probes: from the first probe of 200 ms to the end
#include "AdapterFlags.h"
#include "AddressResolution.h"
#include "BoxFrames.h"
#include "CAdapterInfo.h"
#include "CWinPcap.h"
#include "HelperCaptureBackend.h"
#include "LiveSender.h"
#include "NetPayloads.h"
#include "OnlineFrames.h"
#include "PayloadBatch.h"
#include "RawNetworkHelper.h"
#include "RawNetworkProtocol.h"
#include "UdpFrameEncoder.h"

#include "UniqueFd.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

using RawNetworkProtocol::Kind;
using RawNetworkProtocol::Request;

const char* statusName(const QByteArray& answer)
{
    static const char* const names[] = {"ok", "no-permission", "failed", "timeout", "refused"};
    const int status = answer.isEmpty() ? -1 : int(std::uint8_t(answer.at(0)));
    return status >= 0 && status <= 4 ? names[status] : "none";
}

// Asks the helper `message` as it stands and prints its answer; the answer's handle when it opened one.
std::uint32_t askForeign(RawNetworkHelper& helper, const char* what, const QByteArray& message)
{
    QByteArray answer;
    QString why;
    if (!helper.exchange(message, answer, 10000, &why)) {
        std::printf("ASKED %s %s\n", what, qPrintable(why.replace(QLatin1Char(' '), QLatin1Char('-'))));
        return 0;
    }
    std::printf("ASKED %s %s\n", what, statusName(answer));
    std::uint32_t handle = 0;
    if (answer.size() >= 5 && answer.at(0) == 0)
        std::memcpy(&handle, answer.constData() + 1, 4);
    return handle;
}

QByteArray sendOf(std::uint32_t handle, const UdpFrameEncoder::Mac& destination, const std::uint8_t* payload,
                  std::size_t length)
{
    PayloadBatch batch;
    batch.append(payload, length);
    const PayloadEntries entries = batch.entries();
    return RawNetworkProtocol::encodeSendHead(handle, destination) +
           QByteArray(reinterpret_cast<const char*>(entries.data()), int(entries.size()));
}

// What the program never asks of its helper, each a request of the kind a module injected into
// the window could send on the helper's socket.
void askWhatTheProgramNeverAsks(RawNetworkHelper& helper, const QString& adapter)
{
    // A SOCK_SEQPACKET socket reads it as it reads the end of the connection.
    askForeign(helper, "empty", QByteArray());
    Request open;
    open.kind = Kind::Open;
    open.name = "lo";
    askForeign(helper, "open-loopback", RawNetworkProtocol::encode(open));
    open.name = adapter.toLocal8Bit();
    std::uint32_t handle = 0;
    for (int i = 0; i < 5; ++i) // more than the helper ever held at once
        handle = askForeign(helper, "open-adapter", RawNetworkProtocol::encode(open));

    const UdpFrameEncoder::Mac broadcast{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
    const auto probe = OnlineFrames::probe();
    UdpFrameEncoder::Addresses forged;
    forged.sourceMac = {{0x02, 0xde, 0xad, 0xbe, 0xef, 0x01}};
    forged.sourceIp = {{192, 168, 4, 254}};
    std::uint8_t frame[UdpFrameEncoder::kFrameBufferSize];
    const std::size_t size = UdpFrameEncoder::encode(forged, probe.data(), probe.size(), frame);
    askForeign(helper, "send-forged-source", sendOf(handle, broadcast, frame, size));
    frame[20] = 0x20; // more fragments: the frame's IP packet as a fragment
    askForeign(helper, "send-fragment", sendOf(handle, broadcast, frame + 14, size - 14));
    askForeign(helper, "send-to-neighbour",
               sendOf(handle, {{0x02, 0x99, 0, 0, 0, 7}}, probe.data(), probe.size()));
    // "who has 192.168.4.1, tell 192.168.4.254", as the helper took it once.
    const char oldArp[] = {5, char(192), char(168), 4, char(254), char(192), char(168), 4, 1, char(0xe8), 3};
    askForeign(helper, "arp-with-sender",
               QByteArray(oldArp, sizeof oldArp) + char(adapter.size()) + adapter.toLocal8Bit());
    Request arp;
    arp.kind = Kind::Arp;
    arp.handle = handle;
    arp.target = {{192, 168, 4, 254}};
    arp.waitMs = 100;
    askForeign(helper, "arp-for-neighbour", RawNetworkProtocol::encode(arp));
}

void printFrame(const UdpFrameEncoder::Addresses& addresses, const std::uint8_t* payload, std::size_t length)
{
    std::vector<std::uint8_t> frame(UdpFrameEncoder::kFrameBufferSize);
    const std::size_t size = UdpFrameEncoder::encode(addresses, payload, length, frame.data());
    std::printf(
        "FRAME %s\n",
        QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<int>(size)).toHex().constData());
}

// Probes asked back to back, as foreign code in the window could ask them, while a sampler reads
// the adapter's flags every millisecond.
int probeBackToBack(RawNetworkHelper& helper, const QString& adapter)
{
    Request open;
    open.kind = Kind::Open;
    open.name = adapter.toLocal8Bit();
    Request probe;
    probe.kind = Kind::Probe;
    probe.handle = askForeign(helper, "open-adapter", RawNetworkProtocol::encode(open));
    probe.destinationMac = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
    probe.waitMs = 1000;
    askForeign(helper, "probe-1000-ms", RawNetworkProtocol::encode(probe));
    probe.waitMs = 200;

    std::atomic<bool> asking{true};
    int samples = 0;
    int promiscuousSamples = 0;
    std::thread sampler([&] {
        while (asking.load()) {
            ++samples;
            promiscuousSamples += adapterPromiscuous(adapter) ? 1 : 0;
            const timespec millisecond{0, 1000000};
            ::nanosleep(&millisecond, nullptr);
        }
    });
    int ran = 0;
    int refused = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 3500) {
        QByteArray answer;
        QString why;
        if (!helper.exchange(RawNetworkProtocol::encode(probe), answer, 10000, &why)) {
            std::fprintf(stderr, "the helper did not answer: %s\n", qPrintable(why));
            break;
        }
        if (std::strcmp(statusName(answer), "refused") == 0) {
            ++refused;
            // Asked again at once, but not so often that the run only measures the asking.
            const timespec pause{0, 5000000};
            ::nanosleep(&pause, nullptr);
        } else {
            ++ran;
        }
    }
    const qint64 ms = elapsed.elapsed();
    asking = false;
    sampler.join();
    std::printf("PROBES %d %d\nSHARE %d\nELAPSED %lld\n", ran, refused,
                samples > 0 ? promiscuousSamples * 1000 / samples : -1, static_cast<long long>(ms));
    std::fflush(stdout);
    return 0;
}

// Runs `ip` with these arguments in this namespace.
bool ip(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "ip %s: %s\n", qPrintable(args.join(QLatin1Char(' '))),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

void printDestination(const CWinPcap& pcap)
{
    const UdpFrameEncoder::Addresses addresses = pcap.addresses();
    std::printf(
        "DEST %s\n",
        QByteArray(reinterpret_cast<const char*>(addresses.destinationMac.data()), 6).toHex().constData());
}

// Two send passes of two ports (three lamps on the first), as the window sends them: nine frames
// each.
bool twoPasses(CWinPcap& pcap)
{
    LiveSnapshot layout;
    layout.portLampCounts = {3, 0};
    for (int i = 0; i < 2; ++i) {
        if (LiveSender::sendFrameOnline(pcap, layout, 1, true) != 9)
            return false;
    }
    return true;
}

// Send passes while the adapter's addresses change, as the window sends them.
int sendWhileTheAddressesChange(CWinPcap& pcap, CAdapterInfo& adapterInfo, int index, const QString& adapter)
{
    if (!twoPasses(pcap))
        return 5;
    // A new hardware address and a new lease, as an administrator or DHCP gives them; the
    // addresses are resolved again, as the network settings do.
    if (!ip({"link", "set", "dev", adapter, "address", "02:00:00:00:4e:02"}) ||
        !ip({"addr", "flush", "dev", adapter}) || !ip({"addr", "add", "192.168.4.3/24", "dev", adapter}))
        return 7;
    resolveAddresses(pcap, adapterInfo, index);
    printDestination(pcap);
    if (!twoPasses(pcap))
        return 5;
    if (!ip({"addr", "flush", "dev", adapter}))
        return 7;
    if (!twoPasses(pcap))
        return 5;
    std::fflush(stdout);
    return pcap.failedFrames() == 0 ? 0 : 5;
}

// Send passes before and after the open adapter is renamed and another one takes its old name,
// as the window sends them.
int sendAcrossARename(CWinPcap& pcap, CAdapterInfo& adapterInfo, int index, const QString& adapter)
{
    if (!twoPasses(pcap))
        return 5;
    // An adapter is renamed only while it is down. The other one is an end of a pair of its own.
    const QString renamed = adapter + QLatin1Char('r');
    const QString other = adapter + QLatin1Char('x');
    if (!ip({"link", "add", other, "address", "02:00:00:00:4e:09", "type", "veth", "peer", "name",
             adapter + QLatin1Char('y')}) ||
        !ip({"addr", "add", "10.9.9.9/24", "dev", other}) || !ip({"link", "set", "dev", adapter, "down"}) ||
        !ip({"link", "set", "dev", adapter, "name", renamed}) || !ip({"link", "set", "dev", renamed, "up"}) ||
        !ip({"link", "set", "dev", other, "name", adapter}) || !ip({"link", "set", "dev", adapter, "up"}))
        return 7;
    resolveAddresses(pcap, adapterInfo, index);
    printDestination(pcap);
    if (!twoPasses(pcap))
        return 5;
    std::fflush(stdout);
    return pcap.failedFrames() == 0 ? 0 : 5;
}

// The program's own frames through the helper: the probe, a send pass of two ports, a debug box frame.
int sendTheProgramsFrames(CWinPcap& pcap)
{
    const UdpFrameEncoder::Addresses addresses = pcap.addresses();
    const auto probe = OnlineFrames::probe();
    printFrame(addresses, probe.data(), probe.size());
    if (!pcap.sendFrame(probe.data(), probe.size()))
        return 5;
    LiveSnapshot layout;
    layout.portLampCounts = {3, 0};
    OnlineFrames::sendPass(layout, 1, true,
                           [&](const std::uint8_t* p, std::size_t n) { printFrame(addresses, p, n); });
    if (LiveSender::sendFrameOnline(pcap, layout, 1, true) != 9)
        return 5;
    CAdapterInfo boxAdapters;
    if (!LiveSender::sendFrameBox(pcap, boxAdapters, layout, 1))
        return 5;
    BoxFrames::Frame box;
    printFrame(addresses, box.data(), BoxFrames::currentPortFrame(layout, 1, box));
    std::fflush(stdout);
    return pcap.failedFrames() == 0 ? 0 : 5;
}

// Lists the adapters, opens `adapter` and resolves its addresses, then sends as `mode` says.
int send(const std::shared_ptr<RawNetworkHelper>& helper, const std::string& mode, const QString& adapter)
{
    CWinPcap pcap(helper ? std::make_unique<HelperCaptureBackend>(helper) : nullptr);
    pcap.setNotifier([](const QString& title, const QString& text, const QString& detail) {
        std::fprintf(stderr, "%s: %s %s\n", qPrintable(title), qPrintable(text), qPrintable(detail));
    });
    CAdapterInfo adapterInfo;
    adapterInfo.loadAdapters();
    if (!pcap.listDevices())
        return 3;
    int index = -1;
    for (std::size_t i = 0; i < pcap.devices().size(); ++i) {
        const PcapDevice& d = pcap.devices()[i];
        std::printf("DEVICE %s %s\n", qPrintable(d.name), qPrintable(d.ipv4));
        if (d.name == adapter)
            index = static_cast<int>(i);
    }
    if (index < 0 || !pcap.open(adapter))
        return 4;
    resolveAddresses(pcap, adapterInfo, index);
    printDestination(pcap);
    if (mode == "moved")
        return sendWhileTheAddressesChange(pcap, adapterInfo, index, adapter);
    if (mode == "renamed")
        return sendAcrossARename(pcap, adapterInfo, index, adapter);
    if (helper)
        return sendTheProgramsFrames(pcap);
    const UdpFrameEncoder::Addresses addresses = pcap.addresses();
    for (const std::vector<std::uint8_t>& payload : netTestPayloads()) {
        printFrame(addresses, payload.data(), payload.size());
        if (!pcap.sendFrame(payload.data(), payload.size()))
            return 5;
    }
    std::fflush(stdout);
    return 0;
}

// Whether the helper ends, within 20 s, once the window's side of its socket is closed: the
// window's last share of it is handed over here.
bool endsWithTheWindow(std::shared_ptr<RawNetworkHelper> helper)
{
    const UniqueFd process(static_cast<int>(::syscall(SYS_pidfd_open, helper->processId(), 0)));
    helper.reset();
    pollfd ended{process.get(), POLLIN, 0};
    return process.valid() && ::poll(&ended, 1, 20000) == 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc == 3 ? argv[1] : "";
    const bool throughHelper = mode == "helper" || mode == "probes" || mode == "moved" || mode == "renamed";
    if (argc != 2 && !throughHelper) {
        std::fprintf(stderr, "usage: %s [helper|probes|moved|renamed] <adapter>\n", argv[0]);
        return 2;
    }
    // Forked before anything else, as the program forks it.
    QString noHelper;
    std::shared_ptr<RawNetworkHelper> helper = throughHelper ? RawNetworkHelper::start(&noHelper) : nullptr;
    if (throughHelper && !helper) {
        std::fprintf(stderr, "no network helper: %s\n", qPrintable(noHelper));
        return 6;
    }
    QCoreApplication app(argc, argv);
    const QString adapter = QString::fromLocal8Bit(argv[argc - 1]);
    if (mode == "probes")
        return probeBackToBack(*helper, adapter);
    if (mode == "helper")
        askWhatTheProgramNeverAsks(*helper, adapter);
    const int result = send(helper, mode, adapter);
    if (mode == "helper") {
        std::printf("HELPER-ENDED %d\n", endsWithTheWindow(std::move(helper)) ? 1 : 0);
        std::fflush(stdout);
    }
    return result;
}
