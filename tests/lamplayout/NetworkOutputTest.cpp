#include "ChildOutput.h"
#include "ForeignRequests.h"
#include "NetPayloads.h"
#include "NetnsPair.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>

// The sender lists the adapters, opens the near end of the veth pair, finds the far end's MAC
// by ARP and sends; the far side must capture exactly the frames the sender built, and a
// plain UDP socket there must receive every payload (the kernel checked both checksums).
TEST(NetworkOutput, FramesCrossAVethPairByteForByte)
{
    NetnsPair net;
    if (!net.ready())
        GTEST_SKIP() << "network output test skipped: " << net.whyNot().toStdString();

    const auto payloads = netTestPayloads();
    QProcess capture;
    ProcessGuard captureGuard{capture};
    capture.start(QStringLiteral("ip"), NetnsPair::execIn(net.farNs(), QStringLiteral(LED_NET_CAPTURE_HELPER),
                                                          {net.farIf(), QString::number(payloads.size())}));
    QByteArray captured;
    while (!captured.contains("READY\n")) {
        ASSERT_TRUE(capture.waitForReadyRead(20000))
            << "capture helper did not start: " << capture.readAllStandardError().toStdString();
        captured += capture.readAllStandardOutput();
    }

    QProcess sender;
    ProcessGuard senderGuard{sender};
    sender.start(QStringLiteral("ip"),
                 NetnsPair::execIn(net.nearNs(), QStringLiteral(LED_NET_SEND_HELPER), {net.nearIf()}));
    ASSERT_TRUE(sender.waitForFinished(60000));
    const QByteArray sent = sender.readAllStandardOutput();
    ASSERT_EQ(sender.exitCode(), 0) << sent.toStdString() << sender.readAllStandardError().toStdString();

    ASSERT_TRUE(capture.waitForFinished(60000));
    captured += capture.readAllStandardOutput();
    EXPECT_EQ(capture.exitCode(), 0) << capture.readAllStandardError().toStdString();

    // The adapter list holds the near end with its address.
    EXPECT_TRUE(tagged(sent, "DEVICE").contains(net.nearIf() + QStringLiteral(" 192.168.4.2")));

    // The destination is the far end's own hardware address, learnt by ARP.
    QProcess farMac;
    farMac.start(QStringLiteral("ip"), NetnsPair::execIn(net.farNs(), QStringLiteral("cat"),
                                                         {QStringLiteral("/sys/class/net/") + net.farIf() +
                                                          QStringLiteral("/address")}));
    ASSERT_TRUE(farMac.waitForFinished(20000));
    const QString expectedMac =
        QString::fromLatin1(farMac.readAllStandardOutput()).trimmed().remove(QLatin1Char(':'));
    EXPECT_EQ(tagged(sent, "DEST"), QStringList{expectedMac});

    const QStringList built = tagged(sent, "FRAME");
    EXPECT_EQ(built.size(), static_cast<int>(payloads.size()));
    EXPECT_EQ(tagged(captured, "FRAME"), built);

    QStringList expectedPayloads;
    for (const auto& p : payloads)
        expectedPayloads.append(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(p.data()), static_cast<int>(p.size())).toHex()));
    EXPECT_EQ(tagged(captured, "PAYLOAD"), expectedPayloads);
}

// Without raw network rights the sender says so in plain words and puts nothing on the wire.
TEST(NetworkOutput, WithoutRawRightsNothingIsSent)
{
    NetnsPair net;
    if (!net.ready())
        GTEST_SKIP() << "network output test skipped: " << net.whyNot().toStdString();
    if (QProcess::execute(QStringLiteral("setpriv"), {QStringLiteral("--version")}) != 0)
        GTEST_SKIP() << "setpriv is not installed";

    QProcess capture;
    ProcessGuard captureGuard{capture};
    capture.start(QStringLiteral("ip"), NetnsPair::execIn(net.farNs(), QStringLiteral(LED_NET_CAPTURE_HELPER),
                                                          {net.farIf(), QStringLiteral("1")}));
    QByteArray captured;
    while (!captured.contains("READY\n")) {
        ASSERT_TRUE(capture.waitForReadyRead(20000));
        captured += capture.readAllStandardOutput();
    }

    QProcess sender;
    ProcessGuard senderGuard{sender};
    sender.start(QStringLiteral("ip"),
                 NetnsPair::execIn(net.nearNs(), QStringLiteral("setpriv"),
                                   {QStringLiteral("--bounding-set=-net_raw,-net_admin"),
                                    QStringLiteral(LED_NET_SEND_HELPER), net.nearIf()}));
    ASSERT_TRUE(sender.waitForFinished(60000));
    EXPECT_NE(sender.exitCode(), 0);
    EXPECT_TRUE(tagged(sender.readAllStandardOutput(), "FRAME").isEmpty());
    const QString errors = QString::fromLocal8Bit(sender.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("打开网卡出错!"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("cap_net_raw"))) << errors.toStdString();

    // The far side saw nothing: the capture helper gives up at its deadline with no frame.
    capture.kill();
    capture.waitForFinished(5000);
    captured += capture.readAllStandardOutput();
    EXPECT_TRUE(tagged(captured, "FRAME").isEmpty());
}

namespace {

// Starts the capture helper in the far namespace and waits until it listens.
bool startCapture(QProcess& capture, const NetnsPair& net, const QStringList& args, QByteArray& output)
{
    capture.start(QStringLiteral("ip"), NetnsPair::execIn(net.farNs(), QStringLiteral(LED_NET_CAPTURE_HELPER),
                                                          QStringList{net.farIf()} + args));
    while (!output.contains("READY\n")) {
        if (!capture.waitForReadyRead(20000))
            return false;
        output += capture.readAllStandardOutput();
    }
    return true;
}

QByteArray fromHex(const QString& hex)
{
    return QByteArray::fromHex(hex.toLatin1());
}

int be16(const QByteArray& b, int at)
{
    return static_cast<std::uint8_t>(b.at(at)) << 8 | static_cast<std::uint8_t>(b.at(at + 1));
}

} // namespace

// The main window drives a layout of two ports (three lamps on the first) live at 20 frames per
// second: the far side receives whole send passes, in order, each as the protocol lays it out.
TEST(NetworkOutput, LiveLayoutArrivesAsSendPasses)
{
    NetnsPair net;
    if (!net.ready())
        GTEST_SKIP() << "network output test skipped: " << net.whyNot().toStdString();

    constexpr int kPasses = 3;
    constexpr int kFramesPerPass = 9;
    QProcess capture;
    ProcessGuard captureGuard{capture};
    QByteArray captured;
    ASSERT_TRUE(startCapture(capture, net, {QString::number(kPasses * kFramesPerPass)}, captured))
        << capture.readAllStandardError().toStdString();

    QProcess live;
    ProcessGuard liveGuard{live};
    live.start(QStringLiteral("ip"),
               NetnsPair::execIn(net.nearNs(), QStringLiteral(LED_NET_LIVE_HELPER),
                                 {QStringLiteral("live"), net.nearIf(), QString::number(kPasses)}));
    ASSERT_TRUE(live.waitForFinished(60000));
    const QByteArray said = live.readAllStandardOutput();
    ASSERT_EQ(live.exitCode(), 0) << said.toStdString() << live.readAllStandardError().toStdString();
    const int sent = tagged(said, "SENT").value(0).toInt();
    EXPECT_GE(sent, kPasses * kFramesPerPass);
    EXPECT_EQ(sent % kFramesPerPass, 0) << "a send pass was cut off";

    ASSERT_TRUE(capture.waitForFinished(60000));
    captured += capture.readAllStandardOutput();
    EXPECT_EQ(capture.exitCode(), 0) << capture.readAllStandardError().toStdString();
    const QStringList payloads = tagged(captured, "PAYLOAD");
    ASSERT_GE(payloads.size(), kPasses * kFramesPerPass);

    // Per pass: start, port table, three chunks for each port, gamma table.
    const std::uint8_t commands[kFramesPerPass] = {0xe5, 0xa1, 0xb2, 0xb2, 0xb2, 0xb2, 0xb2, 0xb2, 0xc3};
    const int chunkLengths[6] = {1440, 1440, 192, 1440, 1440, 192};
    for (int i = 0; i < kPasses * kFramesPerPass; ++i) {
        const QByteArray p = fromHex(payloads.at(i));
        const int k = i % kFramesPerPass;
        ASSERT_GE(p.size(), 9) << "frame " << i;
        EXPECT_EQ(p.left(4), QByteArray::fromHex("aabb0605")) << "frame " << i;
        EXPECT_EQ(p.right(4), QByteArray::fromHex("aabbccdd")) << "frame " << i;
        ASSERT_EQ(static_cast<std::uint8_t>(p.at(4)), commands[k]) << "frame " << i;
        if (k == 1) {
            EXPECT_EQ(p.size(), 7 + 2 * 13 + 4);
            EXPECT_EQ(be16(p, 7), 0);    // port 0
            EXPECT_EQ(be16(p, 9), 3072); // its data length
            EXPECT_EQ(be16(p, 20), 1);   // port 1
        } else if (k >= 2 && k <= 7) {
            EXPECT_EQ(be16(p, 5), (k - 2) / 3) << "frame " << i;         // port number
            EXPECT_EQ(be16(p, 7), chunkLengths[k - 2]) << "frame " << i; // chunk length
            if (k == 2) { // three red lamps, then dark (the layout is not being drawn by hand)
                EXPECT_EQ(p.mid(9, 12), QByteArray::fromHex("ff0000ff0000ff0000000000")) << "frame " << i;
            }
        } else if (k == 8) {
            EXPECT_EQ(p.size(), 523);
            EXPECT_EQ(be16(p, 517), 8); // frames before it in the pass
        }
    }
}

// The device check as the program runs it, through its network helper, while a layout goes out
// live: whether the sub-controller answers at once, late or never, the check says so within its
// time, the adapter takes in only what is addressed to it afterwards, and the send passes after it
// reach the far side.
TEST(NetworkOutput, TheDeviceCheckEndsInTimeAndTheOutputGoesOn)
{
    constexpr int kPasses = 3;
    constexpr int kFramesPerPass = 9;
    const struct
    {
        const char* what;
        QStringList farSide; // what the capture helper plays
        int found;
    } cases[] = {
        {"nothing answers", {}, 0},
        {"the sub-controller answers at once", {QStringLiteral("reply")}, 1},
        {"the sub-controller answers late", {QStringLiteral("reply"), QStringLiteral("150")}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NetnsPair net;
        if (!net.ready())
            GTEST_SKIP() << "network output test skipped: " << net.whyNot().toStdString();

        // A whole pass after the probe, however many went before it (the window sends on while a
        // loaded machine is slow to ask for the check).
        const QString frames = QStringLiteral("probe+%1").arg(kFramesPerPass);
        QProcess device;
        ProcessGuard deviceGuard{device};
        QByteArray heard;
        ASSERT_TRUE(startCapture(device, net, QStringList{frames} + c.farSide, heard))
            << device.readAllStandardError().toStdString();

        QProcess check;
        ProcessGuard checkGuard{check};
        check.start(QStringLiteral("ip"),
                    NetnsPair::execIn(net.nearNs(), QStringLiteral(LED_NET_LIVE_HELPER),
                                      {QStringLiteral("probe"), net.nearIf(), QString::number(kPasses)}));
        ASSERT_TRUE(waitForFinishedReading(check, device, heard, 60000));
        const QByteArray said = check.readAllStandardOutput();
        ASSERT_EQ(check.exitCode(), 0) << said.toStdString() << check.readAllStandardError().toStdString();
        EXPECT_EQ(tagged(said, "FOUND"), QStringList{QString::number(c.found)});
        // The probe waits 200 ms after a pause of 100; the window's own limit for an answer of its
        // helper is seconds beyond that.
        EXPECT_LT(tagged(said, "WAITED").value(0).toInt(), 1500) << said.toStdString();
        EXPECT_EQ(tagged(said, "PROMISC"), QStringList{QStringLiteral("0")});
        const QStringList after = tagged(said, "AFTER").value(0).split(QLatin1Char(' '));
        ASSERT_EQ(after.size(), 2) << said.toStdString();
        EXPECT_GE(after.at(0).toInt(), kPasses * kFramesPerPass);
        EXPECT_EQ(after.at(1).toInt(), 0) << "frames failed after the check";

        // It may have heard all it waits for while the check ran.
        ASSERT_TRUE(device.state() == QProcess::NotRunning || device.waitForFinished(60000));
        heard += device.readAllStandardOutput();
        EXPECT_EQ(device.exitCode(), 0) << device.readAllStandardError().toStdString();
        EXPECT_EQ(heard.contains("REPLIED\n"), c.found == 1);
        // The probe went once, and whole send passes followed it.
        QList<std::uint8_t> commands;
        for (const QString& payload : tagged(heard, "PAYLOAD"))
            commands.append(static_cast<std::uint8_t>(fromHex(payload).at(4)));
        EXPECT_EQ(commands.count(0xd1), 1);
        EXPECT_GE(commands.size() - commands.indexOf(0xd1) - 1, kFramesPerPass)
            << "no whole pass after the check";
    }
}

namespace {

// A Wi-Fi debug box frame as the protocol lays it out, for a port of `lamps` red lamps (fewer
// than 1024, so the frame is 400 bytes); no lamp lit when `blank`.
QByteArray boxFrame(int chip, int portNumber, int lamps, bool blank)
{
    QByteArray f(400, '\0');
    f.replace(0, 4, "gico");
    f[4] = char(0xaa);
    f[5] = char(0x03);
    f[6] = char(chip);
    f[7] = char(0x01);
    f[8] = char(portNumber >> 8);
    f[9] = char(portNumber & 0xff);
    f[10] = char(0x01); // bitmap area: 384 bytes
    f[11] = char(0x80);
    for (int k = 0; k < lamps && !blank; ++k) {
        const int bit = 3 * k; // red
        f[12 + bit / 8] = char(f[12 + bit / 8] | (1 << (bit % 8)));
    }
    f[396] = char(0x01); // T - 6 = 394
    f[397] = char(0x8a);
    f[398] = char(0xcc);
    f[399] = char(0xdd);
    return f;
}

} // namespace

// A layout drawn through the tree and the editing view, live on the debug box: drawing on
// control 2 port 2 and then on control 1 port 3 blanks each old port twice (naming it by its
// global index), then the box receives the current port (numbered within its control) with its
// two lamps lit.
TEST(NetworkOutput, ALayoutDrawnByHandReachesTheDebugBox)
{
    NetnsPair net;
    if (!net.ready())
        GTEST_SKIP() << "network output test skipped: " << net.whyNot().toStdString();

    constexpr int kFrames = 7;
    QProcess capture;
    ProcessGuard captureGuard{capture};
    QByteArray captured;
    ASSERT_TRUE(startCapture(capture, net, {QString::number(kFrames)}, captured))
        << capture.readAllStandardError().toStdString();

    QProcess live;
    ProcessGuard liveGuard{live};
    live.start(QStringLiteral("ip"),
               NetnsPair::execIn(net.nearNs(), QStringLiteral(LED_NET_LIVE_HELPER),
                                 {QStringLiteral("drawn"), net.nearIf(), QString::number(kFrames)}));
    ASSERT_TRUE(live.waitForFinished(60000));
    const QByteArray said = live.readAllStandardOutput();
    ASSERT_EQ(live.exitCode(), 0) << said.toStdString() << live.readAllStandardError().toStdString();

    ASSERT_TRUE(capture.waitForFinished(60000));
    captured += capture.readAllStandardOutput();
    EXPECT_EQ(capture.exitCode(), 0) << capture.readAllStandardError().toStdString();
    const QStringList payloads = tagged(captured, "PAYLOAD");
    ASSERT_GE(payloads.size(), kFrames);

    constexpr int kDmx512 = 3; // the chip code of the lamp type "DMX512" (ic-num 5)
    const QByteArray expected[kFrames] = {
        boxFrame(kDmx512, 0, 0, true),  boxFrame(kDmx512, 0, 0, true), // leaving port 0 for port 5
        boxFrame(kDmx512, 5, 3, true),  boxFrame(kDmx512, 5, 3, true), // leaving port 5 for port 2
        boxFrame(kDmx512, 2, 2, false), boxFrame(kDmx512, 2, 2, false), boxFrame(kDmx512, 2, 2, false),
    };
    for (int i = 0; i < kFrames; ++i) {
        const QByteArray got = fromHex(payloads.at(i));
        EXPECT_EQ(got.toHex(), expected[i].toHex()) << "frame " << i;
    }
}

namespace {

// The hardware address of an interface in a namespace, as hex without colons.
QString interfaceMac(const QString& ns, const QString& interface)
{
    QProcess cat;
    cat.start(QStringLiteral("ip"), NetnsPair::execIn(ns, QStringLiteral("cat"),
                                                      {QStringLiteral("/sys/class/net/") + interface +
                                                       QStringLiteral("/address")}));
    cat.waitForFinished(20000);
    return QString::fromLatin1(cat.readAllStandardOutput()).trimmed().remove(QLatin1Char(':'));
}

// Whether the near end of the pair takes in every frame now, as its kernel says.
bool promiscuousNow(const NetnsPair& net)
{
    QProcess cat;
    cat.start(QStringLiteral("ip"), NetnsPair::execIn(net.nearNs(), QStringLiteral("cat"),
                                                      {QStringLiteral("/sys/class/net/") + net.nearIf() +
                                                       QStringLiteral("/flags")}));
    cat.waitForFinished(20000);
    constexpr unsigned kPromiscuous = 0x100;
    return (QString::fromLatin1(cat.readAllStandardOutput()).trimmed().toUInt(nullptr, 16) & kPromiscuous) !=
           0;
}

// Runs a test helper in the near namespace to its end; true when it ended well. `output` gets
// what it printed, with its errors after a failure.
bool runNear(const NetnsPair& net, const char* program, const QStringList& args, QByteArray& output)
{
    QProcess near;
    ProcessGuard guard{near};
    near.start(QStringLiteral("ip"), NetnsPair::execIn(net.nearNs(), QString::fromLocal8Bit(program), args));
    const bool ended = near.waitForFinished(60000);
    output = near.readAllStandardOutput();
    if (ended && near.exitStatus() == QProcess::NormalExit && near.exitCode() == 0)
        return true;
    output += near.readAllStandardError();
    return false;
}

// What a namespace's kernel knows of `ip` (empty when nothing).
QString neighbourEntry(const QString& ns, const QString& ip)
{
    QProcess neigh;
    neigh.start(QStringLiteral("ip"),
                {QStringLiteral("-n"), ns, QStringLiteral("neigh"), QStringLiteral("show"), ip});
    neigh.waitForFinished(20000);
    return QString::fromLatin1(neigh.readAllStandardOutput()).trimmed();
}

// Checks every frame that crossed from the near side: nothing but ARP from the near end's own
// addresses, frames the program built (`program`), and the kernel's own IPv6 chatter.
void expectOnlyTheProgramsFrames(const QStringList& wire, const QStringList& program, const QString& nearMac)
{
    for (const QString& hex : wire) {
        const QByteArray f = fromHex(hex);
        ASSERT_GE(f.size(), 14);
        const int type = be16(f, 12);
        if (type == 0x86dd)
            continue; // the near kernel's own IPv6 link set-up
        if (type == 0x0806) {
            ASSERT_GE(f.size(), 42);
            EXPECT_EQ(f.mid(22, 6).toHex(), nearMac.toLatin1())
                << "ARP from another sender: " << hex.toStdString();
            EXPECT_EQ(f.mid(28, 4), QByteArray::fromHex("c0a80402"))
                << "ARP for another: " << hex.toStdString();
            continue;
        }
        EXPECT_TRUE(program.contains(hex)) << "not the program's: " << hex.toStdString();
    }
}

} // namespace

// A test client asks the real helper what a window taken over by foreign code asked it once:
// each request is refused (an empty one too, which the helper's socket reads as it reads the
// window's end), and on the far side of the veth pair nothing arrives but the program's own
// frames, byte for byte as the window expects them, from the near end's own addresses; ARP asks
// only from there, and nobody's neighbour entry is forged. The helper ends when the window goes.
TEST(NetworkOutput, TheHelperRefusesForeignRequestsAndPutsOnlyTheProgramsFramesOnTheWire)
{
    NetnsPair net;
    if (!net.ready())
        GTEST_SKIP() << "network output test skipped: " << net.whyNot().toStdString();
    constexpr int kProgramFrames = 1 + 9 + 1; // the probe, a pass of two ports, a debug box frame
    QProcess capture;
    ProcessGuard captureGuard{capture};
    QByteArray captured;
    ASSERT_TRUE(
        startCapture(capture, net, {QString::number(kProgramFrames), QStringLiteral("all")}, captured))
        << capture.readAllStandardError().toStdString();

    QByteArray said;
    ASSERT_TRUE(runNear(net, LED_NET_SEND_HELPER, {QStringLiteral("helper"), net.nearIf()}, said))
        << said.toStdString();
    ASSERT_TRUE(capture.waitForFinished(60000));
    captured += capture.readAllStandardOutput();
    EXPECT_EQ(capture.exitCode(), 0) << capture.readAllStandardError().toStdString();

    EXPECT_EQ(tagged(said, "ASKED"),
              (QStringList{"empty refused", "open-loopback refused"} + foreignRequestAnswers()));
    EXPECT_EQ(tagged(said, "HELPER-ENDED"), QStringList{"1"});

    const QString farMac = interfaceMac(net.farNs(), net.farIf());
    EXPECT_EQ(tagged(said, "DEST"), QStringList{farMac}) << "the window's own ARP went through the helper";
    const QStringList built = tagged(said, "FRAME");
    ASSERT_EQ(built.size(), kProgramFrames);
    EXPECT_EQ(tagged(captured, "FRAME"), built);
    expectOnlyTheProgramsFrames(tagged(captured, "WIRE"), built, interfaceMac(net.nearNs(), net.nearIf()));
    EXPECT_TRUE(neighbourEntry(net.farNs(), QStringLiteral("192.168.4.254")).isEmpty());
}

// A debug box whose network does not answer ARP still gets a frame on every tick, to the
// broadcast address, through the helper as the program runs it: the send task asks ARP but
// never waits for it.
TEST(NetworkOutput, ADebugBoxThatDoesNotAnswerArpGetsItsFramesAtTheSetRate)
{
    NetnsPair net;
    if (!net.ready())
        GTEST_SKIP() << "network output test skipped: " << net.whyNot().toStdString();
    ASSERT_TRUE(net.ip({"-n", net.farNs(), "link", "set", net.farIf(), "arp", "off"}));
    constexpr int kFrames = 30; // a second and a half at 20 frames a second
    QProcess capture;
    ProcessGuard captureGuard{capture};
    QByteArray captured;
    ASSERT_TRUE(startCapture(capture, net, {QString::number(kFrames), QStringLiteral("all")}, captured))
        << capture.readAllStandardError().toStdString();

    QByteArray said;
    EXPECT_TRUE(runNear(net, LED_NET_LIVE_HELPER,
                        {QStringLiteral("box"), net.nearIf(), QString::number(kFrames)}, said))
        << said.toStdString();
    ASSERT_TRUE(capture.waitForFinished(60000));
    captured += capture.readAllStandardOutput();
    ASSERT_EQ(capture.exitCode(), 0) << "the frames did not come: " << captured.toStdString();

    // ARP asked while the frames go (the settings asked before, and waited, as they may).
    int frames = 0;
    int arpRequests = 0;
    bool sending = false;
    for (const QString& hex : tagged(captured, "WIRE")) {
        const QByteArray f = fromHex(hex);
        sending = sending || be16(f, 12) == 0x0800;
        if (sending && be16(f, 12) == 0x0806)
            ++arpRequests;
    }
    for (const QString& hex : tagged(captured, "FRAME")) {
        const QByteArray f = fromHex(hex);
        EXPECT_EQ(f.left(6), QByteArray(6, char(0xff))) << "nobody answered ARP: broadcast";
        EXPECT_EQ(f.mid(42, 4), QByteArray("gico"));
        ++frames;
    }
    EXPECT_GE(frames, kFrames);
    // Asked again every quarter of a second at most, while a frame goes every twentieth.
    EXPECT_LT(arpRequests, frames) << arpRequests << " ARP requests for " << frames << " frames";
}

// Foreign code in the window asks the helper for a probe of a second, then for probes of 200 ms
// back to back for three and a half seconds: the long one is refused, a probe runs only a second
// after the one before ended, and the adapter, as its flags say every millisecond, takes in every
// frame for at most 200 ms of each 1.2 s.
TEST(NetworkOutput, ProbesAskedBackToBackLeaveTheAdapterPromiscuousOnlyAPartOfTheTime)
{
    NetnsPair net;
    if (!net.ready())
        GTEST_SKIP() << "network output test skipped: " << net.whyNot().toStdString();
    QByteArray said;
    ASSERT_TRUE(runNear(net, LED_NET_SEND_HELPER, {QStringLiteral("probes"), net.nearIf()}, said))
        << said.toStdString();
    EXPECT_EQ(tagged(said, "ASKED"), (QStringList{"open-adapter ok", "probe-1000-ms refused"}));
    const QStringList probes = tagged(said, "PROBES").value(0).split(QLatin1Char(' '));
    ASSERT_EQ(probes.size(), 2) << said.toStdString();
    const int ran = probes.at(0).toInt();
    const double elapsedMs = tagged(said, "ELAPSED").value(0).toDouble();
    ASSERT_GT(elapsedMs, 3000.0) << said.toStdString();
    // One at once, then one 1.2 s after each start at most.
    EXPECT_GE(ran, 2) << said.toStdString();
    EXPECT_LE(ran, int(std::ceil(elapsedMs / 1200.0))) << said.toStdString();
    EXPECT_GT(probes.at(1).toInt(), 0) << "nothing was refused";
    // 200 ms of each 1.2 s is a sixth; the run's edges and the probe's own sending add a little.
    const int share = tagged(said, "SHARE").value(0).toInt();
    EXPECT_GE(share, 50) << "the probes were never seen";
    EXPECT_LE(share, 250) << "the adapter took in every frame for " << share << " per mille of the time";
    EXPECT_FALSE(promiscuousNow(net)) << "the adapter was left promiscuous";
}

namespace {

// The one's complement sum of RFC 791 and RFC 768, folded to 16 bits, of `data` from `sum`.
std::uint32_t onesComplementSum(const QByteArray& data, std::uint32_t sum = 0)
{
    for (int i = 0; i < data.size(); i += 2) {
        const std::uint32_t high = static_cast<std::uint8_t>(data.at(i));
        const std::uint32_t low = i + 1 < data.size() ? static_cast<std::uint8_t>(data.at(i + 1)) : 0;
        sum += high << 8 | low;
    }
    while (sum > 0xffff)
        sum = (sum & 0xffff) + (sum >> 16);
    return sum;
}

// True when the frame's IPv4 header checksum and UDP checksum hold for the addresses it carries.
bool checksumsHold(const QByteArray& frame)
{
    const QByteArray udp = frame.mid(34);
    QByteArray pseudo = frame.mid(26, 8);
    pseudo.append('\0').append(char(17)).append(frame.mid(38, 2));
    return onesComplementSum(frame.mid(14, 20)) == 0xffff &&
           onesComplementSum(udp, onesComplementSum(pseudo)) == 0xffff;
}

} // namespace

namespace {

// Runs the send helper in `mode` in the near namespace while the far side captures `frames` UDP
// frames (and every other frame that comes); what each printed.
::testing::AssertionResult sendWhileCapturing(const NetnsPair& net, const char* mode, int frames,
                                              QByteArray& said, QByteArray& captured)
{
    QProcess capture;
    ProcessGuard captureGuard{capture};
    if (!startCapture(capture, net, {QString::number(frames), QStringLiteral("frames")}, captured))
        return ::testing::AssertionFailure() << capture.readAllStandardError().toStdString();
    // The capture prints every frame twice: it is read while the sender runs, lest it wait on a
    // full pipe and miss frames.
    QProcess sender;
    ProcessGuard senderGuard{sender};
    sender.start(QStringLiteral("ip"), NetnsPair::execIn(net.nearNs(), QStringLiteral(LED_NET_SEND_HELPER),
                                                         {QString::fromLatin1(mode), net.nearIf()}));
    if (!waitForFinishedReading(sender, capture, captured, 60000))
        return ::testing::AssertionFailure() << "the sender did not end";
    said = sender.readAllStandardOutput();
    if (sender.exitCode() != 0)
        return ::testing::AssertionFailure()
               << said.toStdString() << sender.readAllStandardError().toStdString();
    if (!waitForFinishedReading(capture, capture, captured, 60000))
        return ::testing::AssertionFailure() << "the capture did not end";
    captured += capture.readAllStandardOutput();
    if (capture.exitCode() != 0)
        return ::testing::AssertionFailure() << capture.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

// Checks one captured frame of the program: to `destination`, from `sourceMac` and `sourceIp`,
// with checksums that hold for them.
void expectFrameFrom(const QString& hex, int index, const QString& destination, const QString& sourceMac,
                     const QByteArray& sourceIp)
{
    const QByteArray f = fromHex(hex);
    ASSERT_GE(f.size(), 42) << "frame " << index;
    EXPECT_EQ(f.left(6).toHex().toStdString(), destination.toStdString()) << "frame " << index;
    EXPECT_EQ(f.mid(6, 6).toHex().toStdString(), sourceMac.toStdString()) << "frame " << index;
    EXPECT_EQ(f.mid(26, 4).toHex().toStdString(), sourceIp.toHex().toStdString()) << "frame " << index;
    EXPECT_TRUE(checksumsHold(f)) << "frame " << index;
}

// Whom each ARP request from the near side came from: "<hex MAC> <hex IPv4>", in order.
QStringList arpAskedFrom(const QByteArray& captured)
{
    QStringList askedFrom;
    for (const QString& hex : tagged(captured, "WIRE")) {
        const QByteArray f = fromHex(hex);
        if (f.size() >= 42 && be16(f, 12) == 0x0806 && be16(f, 20) == 1)
            askedFrom.append(QString::fromLatin1(f.mid(22, 6).toHex() + ' ' + f.mid(28, 4).toHex()));
    }
    return askedFrom;
}

} // namespace

// The window sends send passes through the helper while the adapter's addresses change under it,
// as an administrator or DHCP changes them: the far side receives the passes from the addresses
// the adapter has at each moment, with checksums that hold for them, and from 192.168.31.2 once
// the adapter has no IPv4 address; ARP asked after the change asks from the new addresses.
TEST(NetworkOutput, FramesGoFromTheAddressesTheAdapterHasNow)
{
    NetnsPair net;
    if (!net.ready())
        GTEST_SKIP() << "network output test skipped: " << net.whyNot().toStdString();
    constexpr int kFramesAPhase = 2 * 9; // two passes of two ports
    const QString oldMac = interfaceMac(net.nearNs(), net.nearIf());
    const QString farMac = interfaceMac(net.farNs(), net.farIf());
    QByteArray said;
    QByteArray captured;
    ASSERT_TRUE(sendWhileCapturing(net, "moved", 3 * kFramesAPhase, said, captured));
    EXPECT_EQ(tagged(said, "DEST"), (QStringList{farMac, farMac})) << "ARP answered before and after";

    const QString newMac = QStringLiteral("02000000"
                                          "4e02");
    const struct
    {
        QString mac;
        QByteArray ip;
    } phases[] = {
        {oldMac, QByteArray::fromHex("c0a80402")},
        {newMac, QByteArray::fromHex("c0a80403")},
        {newMac, QByteArray::fromHex("c0a81f02")}, // 192.168.31.2: no IPv4 address
    };
    const QStringList frames = tagged(captured, "FRAME");
    ASSERT_EQ(frames.size(), 3 * kFramesAPhase);
    for (int i = 0; i < frames.size(); ++i) {
        const auto& phase = phases[i / kFramesAPhase];
        expectFrameFrom(frames.at(i), i, farMac, phase.mac, phase.ip);
    }
    // ARP from the near side: as the adapter was when asked, and asked again from the new addresses.
    const QStringList askedFrom = arpAskedFrom(captured);
    ASSERT_FALSE(askedFrom.isEmpty());
    for (const QString& from : askedFrom) {
        EXPECT_TRUE(from == oldMac + QStringLiteral(" c0a80402") ||
                    from == newMac + QStringLiteral(" c0a80403"))
            << from.toStdString();
    }
    EXPECT_EQ(askedFrom.last(), newMac + QStringLiteral(" c0a80403"));
}

// The helper keeps to the adapter it opened, whatever it is called: after the adapter is renamed
// and another one with other addresses takes its old name, the far side receives every pass from
// the opened adapter's own hardware and IPv4 address, and the ARP asked again after the rename
// goes out on that adapter, from its addresses, and is answered.
TEST(NetworkOutput, FramesGoFromTheOpenedAdapterAfterAnotherTakesItsName)
{
    NetnsPair net;
    if (!net.ready())
        GTEST_SKIP() << "network output test skipped: " << net.whyNot().toStdString();
    constexpr int kFrames = 2 * 2 * 9; // two passes of two ports before the rename, two after
    const QString openedMac = interfaceMac(net.nearNs(), net.nearIf());
    const QString farMac = interfaceMac(net.farNs(), net.farIf());
    QByteArray said;
    QByteArray captured;
    ASSERT_TRUE(sendWhileCapturing(net, "renamed", kFrames, said, captured));
    EXPECT_EQ(interfaceMac(net.nearNs(), net.nearIf()).toStdString(), "020000004e09")
        << "another adapter has the old name";
    EXPECT_EQ(tagged(said, "DEST").join(QLatin1Char(' ')).toStdString(),
              (farMac + QLatin1Char(' ') + farMac).toStdString())
        << "ARP answered before and after";

    const QStringList frames = tagged(captured, "FRAME");
    ASSERT_EQ(frames.size(), kFrames);
    for (int i = 0; i < frames.size(); ++i)
        expectFrameFrom(frames.at(i), i, farMac, openedMac, QByteArray::fromHex("c0a80402"));
    const QStringList askedFrom = arpAskedFrom(captured);
    EXPECT_GE(askedFrom.size(), 2) << "asked before and after the rename";
    for (const QString& from : askedFrom)
        EXPECT_EQ(from.toStdString(), (openedMac + QStringLiteral(" c0a80402")).toStdString());
}

// The operator checks the device twice in a row while the layout goes out live: the second check
// waits for the helper's spacing of probes by itself, so both probes reach the sub-controller and
// both checks find it.
TEST(NetworkOutput, TwoDeviceChecksInARowBothFindTheSubController)
{
    NetnsPair net;
    if (!net.ready())
        GTEST_SKIP() << "network output test skipped: " << net.whyNot().toStdString();
    constexpr int kPasses = 3;
    QProcess device;
    ProcessGuard deviceGuard{device};
    QByteArray heard;
    // Answers both probes at once, and listens until it has.
    ASSERT_TRUE(startCapture(
        device, net, {QStringLiteral("1"), QStringLiteral("reply"), QStringLiteral("0"), QStringLiteral("2")},
        heard))
        << device.readAllStandardError().toStdString();

    QProcess check;
    ProcessGuard checkGuard{check};
    check.start(QStringLiteral("ip"),
                NetnsPair::execIn(net.nearNs(), QStringLiteral(LED_NET_LIVE_HELPER),
                                  {QStringLiteral("checks"), net.nearIf(), QString::number(kPasses)}));
    ASSERT_TRUE(waitForFinishedReading(check, device, heard, 60000));
    const QByteArray said = check.readAllStandardOutput();
    ASSERT_EQ(check.exitCode(), 0) << said.toStdString() << check.readAllStandardError().toStdString();
    EXPECT_EQ(tagged(said, "FOUND"), (QStringList{"1", "1"})) << said.toStdString();
    const QStringList waited = tagged(said, "WAITED");
    ASSERT_EQ(waited.size(), 2);
    // The second: the spacing after the first probe ended, then its own wait; well within the
    // window's own limit for an answer of its helper.
    EXPECT_GE(waited.at(1).toInt(), 900) << said.toStdString();
    EXPECT_LT(waited.at(1).toInt(), 3000) << said.toStdString();

    ASSERT_TRUE(device.state() == QProcess::NotRunning || device.waitForFinished(60000));
    heard += device.readAllStandardOutput();
    EXPECT_EQ(device.exitCode(), 0) << device.readAllStandardError().toStdString();
    int probes = 0;
    for (const QString& frame : tagged(heard, "FRAME"))
        probes += static_cast<std::uint8_t>(fromHex(frame).at(42 + 4)) == 0xd1 ? 1 : 0;
    EXPECT_EQ(probes, 2);
}
