/*
 * Tests CWinPcap, the frame sender over a capture backend, driven through FakeBackend over a
 * FakeWire that collects sent frames in `sent` and serves queued reads, optionally timed on a
 * SimulatedClock installed through Clock. The tests cover adapter listing, failed opens, the UDP
 * wrapping of payloads with its counters, and the probe's reply filter and deadline. They then
 * cover address resolution through resolveAddresses and CAdapterInfo's parsing of the neighbour
 * table. Notices reach the test through setNotifier as a title, a text and a detail.
 */
#include "CWinPcap.h"
#include "AddressResolution.h"
#include "CAdapterInfo.h"
#include "Clock.h"
#include "FakeCapture.h"
#include "FrameMatch.h"
#include "OnlineFrames.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <deque>

namespace {

// One notice as handed to the notifier, in argument order.
struct Notice
{
    QString title, text, detail;
};

} // namespace

TEST(CWinPcap, ListsUsableAdaptersWithTheirFirstIPv4)
{
    FakeWire wire;
    const CaptureDeviceInfo::Address ipv6{10, {}};
    const CaptureDeviceInfo::Address ipv4a{2, {{192, 168, 4, 2}}};
    const CaptureDeviceInfo::Address ipv4b{2, {{10, 0, 0, 9}}};
    // Of these fourteen devices only eth0 and wlan0 are kept; the rest are dropped by their name,
    // their description or the loopback flag.
    CWinPcap pcap(std::make_unique<FakeBackend>(
        wire, QList<CaptureDeviceInfo>{
                  device("eth0", "", {ipv6, ipv4a, ipv4b}),
                  device("vmnet1", "VMware Virtual Ethernet Adapter"),
                  device("x1", "some virtual thing"),
                  device("x2", "WAN MINIPORT (IP)"),
                  device("x3", "bluetooth PAN"),
                  device("lo", "", {}, true),
                  device("any", "Pseudo-device that captures on all interfaces"),
                  device("bluetooth-monitor", ""),
                  device("usbmon1", ""),
                  device("nflog", ""),
                  device("nfqueue", ""),
                  device("dbus-system", ""),
                  device("nlmon0", ""),
                  device("wlan0", "", {ipv6}),
              }));
    // listDevices returns 1 for a successful listing and 0 otherwise.
    ASSERT_EQ(pcap.listDevices(), 1);
    ASSERT_EQ(pcap.devices().size(), 2u);
    EXPECT_EQ(pcap.devices()[0].name, QStringLiteral("eth0"));
    EXPECT_EQ(pcap.devices()[0].ipv4, QStringLiteral("192.168.4.2"));
    EXPECT_EQ(pcap.devices()[1].name, QStringLiteral("wlan0"));
    // wlan0 has only IPv6, so its ipv4 text stays empty.
    EXPECT_TRUE(pcap.devices()[1].ipv4.isEmpty());
    // The list is appended to, never cleared.
    ASSERT_EQ(pcap.listDevices(), 1);
    EXPECT_EQ(pcap.devices().size(), 4u);
}

TEST(CWinPcap, ListingFailureIsToldAndLeavesTheListEmpty)
{
    FakeWire wire;
    // A failed enumeration and one that succeeds with no devices are treated alike: 0, an empty
    // list and exactly one notice.
    for (bool listOk : {false, true}) { // failing enumeration, and an enumeration that finds nothing
        CWinPcap pcap(std::make_unique<FakeBackend>(wire, QList<CaptureDeviceInfo>{}, listOk));
        std::vector<Notice> notices;
        pcap.setNotifier([&](const QString& t, const QString& x, const QString& d) {
            notices.push_back({t, x, d});
        });
        EXPECT_EQ(pcap.listDevices(), 0);
        EXPECT_TRUE(pcap.devices().empty());
        ASSERT_EQ(notices.size(), 1u);
        // The title and text are fixed strings, compared verbatim.
        EXPECT_EQ(notices[0].title, QStringLiteral("提示"));
        EXPECT_EQ(notices[0].text, QStringLiteral("读取网卡出错!"));
    }
}

TEST(CWinPcap, NothingIsSentBeforeASuccessfulOpen)
{
    FakeWire wire;
    CWinPcap pcap(std::make_unique<FakeBackend>(wire, QList<CaptureDeviceInfo>{}, true,
                                                CaptureOpenError::NoPermission));
    std::vector<Notice> notices;
    pcap.setNotifier([&](const QString& t, const QString& x, const QString& d) {
        notices.push_back({t, x, d});
    });
    const std::uint8_t payload[3] = {1, 2, 3};

    // Before any open, sendFrame fails without touching the wire.
    EXPECT_EQ(pcap.sendFrame(payload, 3), 0);
    // An empty adapter name is refused quietly, with 0 and no notice, unlike the failed open that
    // follows.
    EXPECT_EQ(pcap.open(QString()), 0);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(pcap.open(QStringLiteral("eth0")), 0);
    EXPECT_FALSE(pcap.isOpen());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, QStringLiteral("打开网卡出错!"));
    EXPECT_EQ(notices[0].detail, QStringLiteral("needs cap_net_raw")); // the plain-words reason
    EXPECT_EQ(pcap.sendFrame(payload, 3), 0);
    // Neither send reached FakeWire, so a failed open leaves the sender unable to send.
    EXPECT_TRUE(wire.sent.empty());
}

TEST(CWinPcap, SendsWrappedFramesWithTheCurrentAddresses)
{
    FakeWire wire;
    CWinPcap pcap(std::make_unique<FakeBackend>(wire, QList<CaptureDeviceInfo>{}));
    // open returns 1 on success. The addresses set after it are used by each later send.
    ASSERT_EQ(pcap.open(QStringLiteral("eth0")), 1);
    pcap.setSourceMac({{0x02, 0, 0, 0, 0, 0x01}});
    pcap.setDestinationMac({{0x02, 0, 0, 0, 0, 0x02}});
    pcap.setSourceIp({{192, 168, 4, 2}});

    const std::uint8_t payload[5] = {0x10, 0x20, 0x30, 0x40, 0x50};
    ASSERT_EQ(pcap.sendFrame(payload, 5), 1);
    ASSERT_EQ(wire.sent.size(), 1u);
    const Bytes expected = {
        0x02, 0,    0,    0,    0,    0x02,       // destination MAC
        0x02, 0,    0,    0,    0,    0x01,       // source MAC
        0x08, 0x00, 0x45, 0x00,                   // EtherType, version/IHL, type of service
        0x00, 0x21,                               // total length 5 + 28
        0x00, 0x00, 0x00, 0x00, 0x80, 0x11,       // identification, flags, TTL, protocol
        0xb1, 0x78,                               // header checksum
        192,  168,  4,    2,    192,  168,  4, 1, // source and destination IPv4
        0x07, 0x90, 0x07, 0x90,                   // ports 1936
        0x00, 0x0d,                               // UDP length 5 + 8
        0xd6, 0xff,                               // UDP checksum
        0x10, 0x20, 0x30, 0x40, 0x50,             // payload: exactly 5 bytes, no pad
    };
    EXPECT_TRUE(framesEqual(expected, wire.sent[0]));
    // udpChecksum on the bare payload gives 0xd6ff, the same value the frame carries.
    EXPECT_EQ(pcap.udpChecksum(payload, 5), 0xd6ff);

    // Too long for the frame buffer: refused, counted, nothing on the wire.
    const Bytes tooLong(1959, 0);
    EXPECT_EQ(pcap.sendFrame(tooLong.data(), tooLong.size()), 0);
    EXPECT_EQ(wire.sent.size(), 1u);
    // A send the adapter refuses is a failure.
    wire.sendSucceeds = false;
    EXPECT_EQ(pcap.sendFrame(payload, 5), 0);
    // After three sends the counters show one frame on the wire and two failures, the oversized
    // one included even though it never reached the adapter.
    EXPECT_EQ(pcap.sentFrames(), 1u);
    EXPECT_EQ(pcap.failedFrames(), 2u);
}

namespace {

// Builds a captured packet of wireLength bytes: a fixed four-byte head, the given fifth byte, then
// 0x33 filler. arrivesAfterMs is passed to FakeWire as the read's arrival delay on the simulated
// clock.
FakeWire::Read controllerReply(std::size_t wireLength, std::uint8_t fifth, int arrivesAfterMs = 1)
{
    Bytes data(wireLength, 0x33);
    const std::uint8_t head[5] = {0xaa, 0xbb, 0x0f, 0x0e, fifth};
    std::copy(head, head + 5, data.begin());
    return FakeWire::Read{FrameCaptureHandle::ReadResult::Packet, data, wireLength, arrivesAfterMs};
}

// One probe on an adapter whose reads come from `reads`, on a simulated clock.
struct ProbeRun
{
    // Stays 1, the failure value, when the adapter cannot be opened and no probe runs.
    int result = 1;
    // Room for the 20 reply bytes the probe copies out; indexes 4 and 19 are checked below.
    std::array<std::uint8_t, 20> out{};
    std::chrono::milliseconds elapsed{0};
    std::vector<Bytes> sent;
};

// Clock::install makes the simulated clock global, so it is reset to nullptr before returning. The
// inner scope destroys the CWinPcap while that clock is still installed, and only after that are
// the sent frames copied out.
ProbeRun probeOn(const std::vector<FakeWire::Read>& reads, int timeoutMs)
{
    SimulatedClock clock;
    Clock::install(&clock);
    FakeWire wire;
    wire.clock = &clock;
    wire.reads.assign(reads.begin(), reads.end());
    ProbeRun run;
    {
        CWinPcap pcap(std::make_unique<FakeBackend>(wire, QList<CaptureDeviceInfo>{}));
        if (pcap.open(QStringLiteral("eth0")) == 1) {
            const Clock::SteadyTime start = clock.steadyNow();
            run.result = pcap.probe(run.out.data(), timeoutMs);
            // The elapsed time comes from the simulated clock, so it measures the probe's own
            // waiting, not real time.
            run.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock.steadyNow() - start);
        }
    }
    run.sent = wire.sent;
    Clock::install(nullptr);
    return run;
}

} // namespace

TEST(CWinPcap, AProbeTakesOnlyAControllersReplyToIt)
{
    const auto reply = [](std::size_t wireLength, std::uint8_t fifth) {
        return controllerReply(wireLength, fifth);
    };
    struct Case
    {
        const char* name;
        std::vector<FakeWire::Read> reads;
        int expected;
    };
    // Lengths 75, 80 and 90 are accepted and 74 and 91 refused, so the accepted range lies between
    // them. The fifth byte must be 0xe2; length 80 with 0xe3 is refused. A read error ends the
    // wait with 1 even though a good reply is queued behind it, and a reply with zero delay is
    // refused.
    const Case cases[] = {
        {"75 bytes", {reply(75, 0xe2)}, 0},
        {"90 bytes after other traffic",
         {reply(74, 0xe2), reply(91, 0xe2), reply(80, 0xe3), reply(90, 0xe2)},
         0},
        {"only wrong lengths and markers", {reply(74, 0xe2), reply(91, 0xe2), reply(80, 0xe3)}, 1},
        {"read error", {{FrameCaptureHandle::ReadResult::Error, {}, 0}, reply(75, 0xe2)}, 1},
        {"a reply that came before the probe", {controllerReply(80, 0xe2, 0)}, 1},
    };
    const auto probe = OnlineFrames::probe();
    for (const Case& c : cases) {
        const ProbeRun run = probeOn(c.reads, 50);
        EXPECT_EQ(run.result, c.expected) << c.name;
        // Each case sends exactly one frame, whose payload is OnlineFrames' probe, whatever comes
        // back.
        ASSERT_EQ(run.sent.size(), 1u) << c.name;
        EXPECT_EQ(payloadOf(run.sent[0]), Bytes(probe.begin(), probe.end())) << c.name;
        if (c.expected == 0) {
            // out holds the reply from its first byte, so index 4 is the fifth byte 0xe2 and index
            // 19 lies in the 0x33 filler.
            EXPECT_EQ(run.out[4], 0xe2) << c.name;
            EXPECT_EQ(run.out[19], 0x33) << c.name;
        }
    }
}

// The wait ends at its deadline whatever the adapter does: a reply read at the deadline still
// counts, one a millisecond later does not, and with nothing arriving no more time passes.
TEST(CWinPcap, AProbeWaitsItsTimeAndNoLonger)
{
    struct Case
    {
        const char* name;
        std::vector<FakeWire::Read> reads;
        int expected;
        int elapsedMs;
    };
    // Each case ends at exactly 10 ms, the timeout, including the one whose reply arrives at 10 ms
    // and is accepted. In the last case the delays add up, 4 ms then 7 ms, which puts the good
    // reply at 11 ms, after the deadline.
    const Case cases[] = {
        {"a reply at the deadline", {controllerReply(80, 0xe2, 10)}, 0, 10},
        {"a reply after it", {controllerReply(80, 0xe2, 11)}, 1, 10},
        {"nothing", {}, 1, 10},
        {"other traffic, then the reply late",
         {controllerReply(80, 0xe3, 4), controllerReply(80, 0xe2, 7)},
         1,
         10},
    };
    for (const Case& c : cases) {
        const ProbeRun run = probeOn(c.reads, 10);
        EXPECT_EQ(run.result, c.expected) << c.name;
        EXPECT_EQ(run.elapsed, std::chrono::milliseconds(c.elapsedMs)) << c.name;
    }
}

TEST(AddressResolution, FollowsTheAdapterAddressText)
{
    struct Case
    {
        const char* name;
        QList<CaptureDeviceInfo::Address> addresses;
        UdpFrameEncoder::Ipv4 sourceIp;
        UdpFrameEncoder::Mac destinationMac;
    };
    const UdpFrameEncoder::Mac preset{{0x02, 1, 2, 3, 4, 5}};
    const UdpFrameEncoder::Mac broadcast{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
    // The only adapter is pmfake0, which matches no real adapter here, so every case also expects
    // the source MAC to fall back to broadcast.
    const Case cases[] = {
        // Only IPv6: the source address stays, the destination becomes broadcast.
        {"ipv6 only", {{10, {}}}, {{192, 168, 31, 2}}, broadcast},
        // An address whose a.b.c.1 does not answer (no such adapter here): broadcast.
        {"no answer", {{2, {{10, 77, 3, 9}}}}, {{10, 77, 3, 9}}, broadcast},
    };
    for (const Case& c : cases) {
        FakeWire wire;
        CWinPcap pcap(std::make_unique<FakeBackend>(
            wire, QList<CaptureDeviceInfo>{device("pmfake0", "", c.addresses)}));
        ASSERT_EQ(pcap.listDevices(), 1);
        // This preset shows whether resolution overwrote the destination MAC.
        pcap.setDestinationMac(preset);
        CAdapterInfo adapters;
        resolveAddresses(pcap, adapters, 0);
        EXPECT_EQ(pcap.addresses().sourceIp, c.sourceIp) << c.name;
        EXPECT_EQ(pcap.addresses().destinationMac, c.destinationMac) << c.name;
        EXPECT_EQ(pcap.addresses().sourceMac, broadcast) << c.name; // no adapter of that name
    }

    // An index outside the list changes nothing.
    FakeWire wire;
    CWinPcap pcap(std::make_unique<FakeBackend>(wire, QList<CaptureDeviceInfo>{}));
    pcap.setDestinationMac(preset);
    CAdapterInfo adapters;
    // With an empty device list, index 0 is out of range.
    resolveAddresses(pcap, adapters, 0);
    EXPECT_EQ(pcap.addresses().destinationMac, preset);
}

TEST(CAdapterInfo, NeighbourTableGivesOnlyCompleteEntriesOfTheAdapter)
{
    // Rows follow the kernel's ARP table text: a header line, then IP address, hardware type,
    // flags, MAC, mask and device. Flags 0x2 mark a complete entry and 0x0 an incomplete one.
    const QByteArray table =
        "IP address       HW type     Flags       HW address            Mask     Device\n"
        "192.168.4.1      0x1         0x0         00:00:00:00:00:00     *        eth0\n"
        "192.168.4.1      0x1         0x2         02:11:22:33:44:55     *        eth1\n"
        "192.168.5.1      0x1         0x2         02:aa:bb:cc:dd:ee     *        eth0\n";
    EXPECT_EQ(CAdapterInfo::neighbourMac(table, "192.168.4.1", "eth1"), QByteArray::fromHex("021122334455"));
    EXPECT_TRUE(CAdapterInfo::neighbourMac(table, "192.168.4.1", "eth0").isEmpty()); // incomplete
    EXPECT_TRUE(CAdapterInfo::neighbourMac(table, "192.168.5.1", "eth1").isEmpty()); // other adapter
    // Text without the expected columns gives an empty result, not an error.
    EXPECT_TRUE(CAdapterInfo::neighbourMac("garbage\nno columns", "192.168.4.1", "eth1").isEmpty());
}
