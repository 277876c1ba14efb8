#include "LiveSender.h"

#include "AddressResolution.h"
#include "BoxFrames.h"
#include "CWinPcap.h"
#include "OnlineFrames.h"

namespace LiveSender {

namespace {

// The bytes of a send pass of 16 ports: most passes fit without growing the batch.
constexpr std::size_t kPassBytesHint = 80 * 1024;

void resolveWhileBroadcast(CWinPcap& pcap, CAdapterInfo& adapterInfo, int deviceIndex, int arpWaitMs)
{
    const UdpFrameEncoder::Mac broadcast{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
    if (pcap.addresses().destinationMac == broadcast)
        resolveAddresses(pcap, adapterInfo, deviceIndex, arpWaitMs);
}

} // namespace

int sendFrameOnline(CWinPcap& pcap, const LiveSnapshot& snapshot, int extraDots, bool testColour)
{
    if (!OnlineFrames::passWillSend(snapshot) || !pcap.isOpen())
        return 0;
    // The whole pass goes to the adapter at once. A failed send is not retried and does not end
    // the pass; it still counts as a frame.
    PayloadBatch pass;
    pass.reserve(kPassBytesHint);
    const int frames = OnlineFrames::sendPass(
        snapshot, extraDots, testColour,
        [&pass](const std::uint8_t* payload, std::size_t length) { pass.append(payload, length); });
    pcap.sendPayloads(pass);
    return frames;
}

bool sendFrameBox(CWinPcap& pcap, CAdapterInfo& adapterInfo, const LiveSnapshot& snapshot, int extraDots)
{
    if (!pcap.isOpen())
        return false;
    // The frame goes at the set rate, to the broadcast address until the box's network answers
    // ARP: the task asks, but never waits for the answer.
    resolveWhileBroadcast(pcap, adapterInfo, snapshot.deviceIndex, 0);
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
    resolveWhileBroadcast(pcap, adapterInfo, deviceIndex, kArpWaitMs);
    const auto start = OnlineFrames::startCommand();
    return pcap.sendFrame(start.data(), start.size()) == 1;
}

bool probeDevice(CWinPcap& pcap, int timeoutMs)
{
    std::uint8_t reply[20];
    return pcap.probe(reply, timeoutMs) == 0;
}

} // namespace LiveSender
