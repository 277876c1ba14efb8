// Runs inside the near network namespace.
//   <adapter>         lists adapters, opens the named one itself, resolves the addresses (ARP for
//                     a.b.c.1) and sends the test payloads.
//   helper <adapter>  starts the program's network helper and, as a window taken over by foreign
//                     code would, asks it what the program never asks; then sends the program's
//                     own frames through it, as the window does.
// Prints what it did, one item a line:
//   DEVICE <name> <ipv4>      every listed adapter
//   ASKED <what> <status>     helper: each foreign request and how the helper answered it
//   DEST <hex MAC>            the resolved destination
//   FRAME <hex>               each frame as built, in send order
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

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>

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

} // namespace

int main(int argc, char** argv)
{
    const bool throughHelper = argc == 3 && std::strcmp(argv[1], "helper") == 0;
    if (argc != 2 && !throughHelper) {
        std::fprintf(stderr, "usage: %s [helper] <adapter>\n", argv[0]);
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
    if (helper)
        askWhatTheProgramNeverAsks(*helper, adapter);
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
    const UdpFrameEncoder::Addresses addresses = pcap.addresses();
    std::printf(
        "DEST %s\n",
        QByteArray(reinterpret_cast<const char*>(addresses.destinationMac.data()), 6).toHex().constData());
    if (!helper) {
        for (const std::vector<std::uint8_t>& payload : netTestPayloads()) {
            printFrame(addresses, payload.data(), payload.size());
            if (!pcap.sendFrame(payload.data(), payload.size()))
                return 5;
        }
        std::fflush(stdout);
        return 0;
    }
    // The program's own frames: the probe, a send pass of two ports, a debug box frame.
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
