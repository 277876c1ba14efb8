#include "LiveOutput.h"
#include "CWinPcap.h"
#include "ChipCode.h"
#include "Clock.h"
#include "EventWait.h"
#include "FakeCapture.h"
#include "LayoutModel.h"
#include "OnlineFrames.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

QList<CaptureDeviceInfo> twoAdapters()
{
    return {device("eth0", ""), device("eth1", "")};
}

// One control of twelve ports and live output on a recording adapter; `eth0` was chosen in an
// earlier run unless a test says otherwise.
class LiveOutputTest : public ::testing::Test
{
protected:
    void SetUp() override { layout.newLayout(1, 12); }

    std::unique_ptr<LiveOutput> makeOutput(std::unique_ptr<CaptureBackend> backend,
                                           const QString& chosen = "eth0")
    {
        auto live = std::make_unique<LiveOutput>(&layout, std::move(backend));
        live->setNotifier([this](const QString&, const QString& text, const QString&) { told.append(text); });
        live->loadAdapters();
        live->setAdapterName(chosen);
        EXPECT_TRUE(live->findChosenAdapter());
        return live;
    }

    LayoutModel layout;
    FakeWire wire;
    QStringList told;
};

} // namespace

// The first adapter may be the office network: nothing is opened or sent until one is chosen.
TEST_F(LiveOutputTest, NothingIsSentUntilAnAdapterIsChosen)
{
    auto live = makeOutput(std::make_unique<FakeBackend>(wire, twoAdapters()), QString());
    layout.addLamp(0, QPointF(0, 0));
    EXPECT_EQ(live->ipIndex(), -1);
    live->tick();
    ASSERT_TRUE(live->waitForSendTask(20000));
    EXPECT_FALSE(live->pcap().isOpen());
    EXPECT_TRUE(wire.sent.empty());
    EXPECT_EQ(live->state(), LiveOutput::State::Closed);

    // A name that is not in the list chooses nothing either.
    live->setAdapterName(QStringLiteral("wlan9"));
    EXPECT_FALSE(live->findChosenAdapter());
    EXPECT_EQ(live->ipIndex(), -1);

    live->applyNetworkSettings(10, 1, 0);
    EXPECT_EQ(live->adapterName(), QStringLiteral("eth1"));
    EXPECT_EQ(live->state(), LiveOutput::State::Ready);
    live->tick();
    ASSERT_TRUE(live->waitForSendTask(20000));
    EXPECT_FALSE(wire.sent.empty());
}

TEST_F(LiveOutputTest, EachTickSendsTheCurrentPortAndABusyTaskSkipsTheTick)
{
    Gate gate;
    auto live = makeOutput(std::make_unique<FakeBackend>(wire, twoAdapters()));
    for (int x : {0, 10, 20})
        layout.addLamp(0, QPointF(x, 0));
    wire.onSend = [&gate] { gate.pass(); };

    live->tick();
    ASSERT_TRUE(gate.waitUntilHeld());
    EXPECT_EQ(live->tickCount(), 1);
    live->tick(); // the first task still sends: nothing starts, the counter stays
    EXPECT_EQ(live->tickCount(), 1);
    EXPECT_EQ(live->skippedTicks(), 1);

    gate.release();
    ASSERT_TRUE(live->waitForSendTask(20000));
    live->tick();
    ASSERT_TRUE(live->waitForSendTask(20000));
    EXPECT_EQ(live->tickCount(), 2);
    ASSERT_EQ(wire.sent.size(), 2u);
    const Bytes box = payloadOf(wire.sent[0]);
    ASSERT_EQ(box.size(), 400u);
    EXPECT_EQ(Bytes(box.begin(), box.begin() + 4), (Bytes{'g', 'i', 'c', 'o'}));
    EXPECT_EQ(box[12], 0x49); // three placed lamps, red
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(LiveOutputTest, AFailedOpenIsToldOnceNotOnEveryTick)
{
    auto live =
        makeOutput(std::make_unique<FakeBackend>(wire, twoAdapters(), true, CaptureOpenError::Failed));
    for (int i = 0; i < 5; ++i)
        live->tick();
    EXPECT_EQ(told, QStringList{QStringLiteral("打开网卡出错!")});
    EXPECT_EQ(live->state(), LiveOutput::State::Failed);
    EXPECT_EQ(live->tickCount(), 5);
    // Choosing an adapter again is told again.
    live->applyNetworkSettings(10, 1, 0);
    live->tick();
    EXPECT_EQ(told.size(), 2);
}

TEST_F(LiveOutputTest, SnapshotCopiesTheLayoutTheSelectionAndTheSettings)
{
    auto live = makeOutput(std::make_unique<FakeBackend>(wire, twoAdapters()));
    for (int x : {0, 10, 20, 30})
        layout.addLamp(2, QPointF(x, 0));
    layout.addLamp(5, QPointF(0, 50));
    layout.setLampSelected(2, 1, true);
    layout.setLampSelected(2, 3, true);
    layout.setLampSelected(5, 0, true); // not the current port
    layout.setCurrentPort(2);
    LiveSettings settings;
    settings.icNum = 7;
    live->setSettings(settings);

    const LiveSnapshot s = live->takeSnapshot();
    std::vector<int> counts(12, 0);
    counts[2] = 4;
    counts[5] = 1;
    EXPECT_EQ(s.portLampCounts, counts);
    EXPECT_EQ(s.currentPort, 2);
    EXPECT_EQ(s.selectedDots, (std::vector<int>{1, 3}));
    EXPECT_EQ(s.portsPerControl, 12);
    EXPECT_EQ(s.deviceIndex, 0);
    EXPECT_EQ(s.icNum, 7);
    EXPECT_EQ(s.gammaTable[200], 200);
}

// The settings live output is given reach the frames of the next tick, with nothing read back
// from the window: here the online sub-controller's port table and the current port's data.
TEST_F(LiveOutputTest, ASettingsChangeReachesTheNextTicksFrames)
{
    auto live = makeOutput(std::make_unique<FakeBackend>(wire, twoAdapters()));
    live->applyNetworkSettings(10, 0, 1);
    for (int x : {0, 10, 20})
        layout.addLamp(0, QPointF(x, 0));
    layout.setLampSelected(0, 1, true);
    // The port table's first entry and the current port's first pixel frame of a tick.
    const auto tickFrames = [&] {
        wire.sent.clear();
        live->tick();
        EXPECT_TRUE(live->waitForSendTask(20000));
        Bytes table, pixels;
        for (const Bytes& frame : wire.sent) {
            const Bytes p = payloadOf(frame);
            if (p[4] == OnlineFrames::kPortTable && table.empty())
                table = p;
            if (p[4] == OnlineFrames::kPixelData && pixels.empty())
                pixels = p;
        }
        return std::make_pair(table, pixels);
    };

    auto [table, pixels] = tickFrames();
    ASSERT_FALSE(table.empty());
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(table[7 + 8], 0);     // no lamp type: chip code 0
    EXPECT_EQ(table[7 + 11], 0x01); // RGB
    EXPECT_EQ(Bytes(pixels.begin() + 9, pixels.begin() + 15), (Bytes{255, 0, 0, 255, 0, 0}));

    LiveSettings settings;
    settings.lampTypeFound = true;
    settings.useWhite = true;
    settings.icNum = 5;
    settings.showOnlySelected = true;
    live->setSettings(settings);
    std::tie(table, pixels) = tickFrames();
    ASSERT_FALSE(table.empty());
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(table[7 + 8], chipCode(5));
    EXPECT_EQ(table[7 + 11], 0x81); // RGBW
    // Only the selected second lamp is lit, white, four bytes a lamp.
    EXPECT_EQ(Bytes(pixels.begin() + 9, pixels.begin() + 17), (Bytes{0, 0, 0, 0, 255, 255, 255, 0}));
}

// The second blanking frame falls 50 ms after the first on the platform clock.
TEST_F(LiveOutputTest, PortChangeWithTheDebugBoxBlanksTheOldPortTwice)
{
    SimulatedClock clock;
    Clock::install(&clock);
    layout.newLayout(2, 12);
    auto live = makeOutput(std::make_unique<FakeBackend>(wire, twoAdapters()));
    live->restartSendTimer();
    layout.addLamp(13, QPointF(0, 0)); // control 2 port 2 is current
    live->tick();                      // opens the adapter
    ASSERT_TRUE(live->waitForSendTask(20000));
    ASSERT_EQ(wire.sent.size(), 1u);
    EXPECT_EQ(payloadOf(wire.sent[0])[9], 1); // lit: the port within its control
    wire.sent.clear();

    EXPECT_FALSE(live->blankPortBeforeChange(13)); // the same port: nothing
    EXPECT_TRUE(live->sendTimerActive());
    EXPECT_TRUE(live->blankPortBeforeChange(3));
    layout.setCurrentPort(3);
    // The first blank goes at once; the second once its time came, and only then does the
    // send timer run again.
    EXPECT_FALSE(live->sendTimerActive());
    EXPECT_EQ(wire.sent.size(), 1u);
    EXPECT_TRUE(live->portBlankingPending());
    clock.advance(std::chrono::milliseconds(50));
    EXPECT_TRUE(waitUntil([&] { return !live->portBlankingPending(); }));
    Clock::install(nullptr);
    EXPECT_TRUE(live->sendTimerActive());
    EXPECT_EQ(live->sendInterval(), 100);
    ASSERT_GE(wire.sent.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Bytes p = payloadOf(wire.sent[i]);
        EXPECT_EQ(p[8] << 8 | p[9], 13); // blanking: the global index of the old port
        EXPECT_EQ(p[12], 0);             // no bit set
    }
    live->tick();
    ASSERT_TRUE(live->waitForSendTask(20000));
    EXPECT_EQ(payloadOf(wire.sent.back())[9], 3); // then the new port is lit

    // Stopping sends a pending second frame at once.
    EXPECT_TRUE(live->blankPortBeforeChange(4));
    wire.sent.clear();
    live->stop();
    EXPECT_FALSE(live->portBlankingPending());
    EXPECT_EQ(wire.sent.size(), 1u);
    EXPECT_FALSE(live->sendTimerActive());

    live->applyNetworkSettings(10, 0, 1); // the sub-controller: nothing is blanked
    wire.sent.clear();
    EXPECT_FALSE(live->blankPortBeforeChange(5));
    EXPECT_TRUE(wire.sent.empty());
}

// With the Wi-Fi debug box, a tick never waits for ARP: while a.b.c.1 does not answer, each
// tick's frame goes to the broadcast address and ARP is asked without waiting; the first tick
// after the answer came sends to the answer.
TEST_F(LiveOutputTest, TheDebugBoxGetsAFrameEveryTickWhileArpIsUnanswered)
{
    wire.own.ipv4 = {{192, 168, 4, 2}};
    auto live = makeOutput(std::make_unique<FakeBackend>(
        wire, QList<CaptureDeviceInfo>{device("eth0", "", {{2, {{192, 168, 4, 2}}}})}));
    layout.addLamp(0, QPointF(0, 0));
    const auto destinationOf = [](const Bytes& frame) { return Bytes(frame.begin(), frame.begin() + 6); };
    for (int i = 0; i < 3; ++i) {
        live->tick();
        ASSERT_TRUE(live->waitForSendTask(20000));
    }
    ASSERT_EQ(wire.sent.size(), 3u);
    for (const Bytes& frame : wire.sent)
        EXPECT_EQ(destinationOf(frame), Bytes(6, 0xff));
    ASSERT_EQ(wire.arpAsked.size(), 3u);
    for (const FakeWire::ArpAsked& asked : wire.arpAsked) {
        EXPECT_EQ(asked.target, (UdpFrameEncoder::Ipv4{{192, 168, 4, 1}}));
        EXPECT_EQ(asked.waitMs, 0) << "the send task waited for ARP";
    }

    wire.arpAnswer = UdpFrameEncoder::Mac{{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}};
    live->tick();
    ASSERT_TRUE(live->waitForSendTask(20000));
    live->tick();
    ASSERT_TRUE(live->waitForSendTask(20000));
    ASSERT_EQ(wire.sent.size(), 5u);
    EXPECT_EQ(destinationOf(wire.sent[3]), (Bytes{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(wire.arpAsked.size(), 4u) << "not asked again once answered";
}
