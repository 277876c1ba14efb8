#include "LiveSender.h"

#include "AddressResolution.h"
#include "BoxFrames.h"
#include "CWinPcap.h"
#include "OnlineFrames.h"

namespace LiveSender {

namespace {

void resolveWhileBroadcast(CWinPcap& pcap, CAdapterInfo& adapterInfo, int deviceIndex)
{
    const UdpFrameEncoder::Mac broadcast{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
    if (pcap.addresses().destinationMac == broadcast)
        resolveAddresses(pcap, adapterInfo, deviceIndex);
}

} // namespace

int sendFrameOnline(CWinPcap& pcap, const LiveSnapshot& snapshot, int extraDots, bool testColour)
{
    if (!OnlineFrames::passWillSend(snapshot) || !pcap.isOpen())
        return 0;
    // A failed send is not retried and does not end the pass; it still counts as a frame.
    return OnlineFrames::sendPass(
        snapshot, extraDots, testColour,
        [&pcap](const std::uint8_t* payload, std::size_t length) { pcap.sendFrame(payload, length); });
}

bool sendFrameBox(CWinPcap& pcap, CAdapterInfo& adapterInfo, const LiveSnapshot& snapshot, int extraDots)
{
    if (!pcap.isOpen())
        return false;
    resolveWhileBroadcast(pcap, adapterInfo, snapshot.deviceIndex);
    BoxFrames::Frame frame;
    const std::size_t length = BoxFrames::currentPortFrame(snapshot, extraDots, frame);
    return length > 0 && pcap.sendFrame(frame.data(), length) == 1;
}

bool sendBlankPort(CWinPcap& pcap, const LiveSnapshot& snapshot, int port)
{
    BoxFrames::Frame frame;
    const std::size_t length = BoxFrames::blankPortFrame(snapshot, port, frame);
    return length > 0 && pcap.sendFrame(frame.data(), length) == 1;
}

bool sendStartCommand(CWinPcap& pcap, CAdapterInfo& adapterInfo, int deviceIndex)
{
    if (!pcap.isOpen())
        return false;
    resolveWhileBroadcast(pcap, adapterInfo, deviceIndex);
    const auto start = OnlineFrames::startCommand();
    return pcap.sendFrame(start.data(), start.size()) == 1;
}

bool probeDevice(CWinPcap& pcap, int timeoutMs)
{
    const auto probe = OnlineFrames::probe();
    pcap.sendFrame(probe.data(), probe.size());
    std::uint8_t reply[20];
    return pcap.waitReply(reply, timeoutMs) == 0;
}

} // namespace LiveSender
