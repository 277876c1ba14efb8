#include "RawNetworkHelper.h"
#include "BoxFrames.h"
#include "CWinPcap.h"
#include "FakeCapture.h"
#include "FrameMatch.h"
#include "GoldenBytes.h"
#include "HelperCaptureBackend.h"
#include "LiveSender.h"
#include "OnlineFrames.h"
#include "PayloadBatch.h"
#include "PayloadEntries.h"
#include "RawNetworkProtocol.h"
#include "RawNetworkServer.h"
#include "UdpFrameEncoder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

using RawNetworkProtocol::Kind;
using RawNetworkProtocol::Reply;
using RawNetworkProtocol::Request;
using RawNetworkProtocol::Status;

namespace {

const UdpFrameEncoder::Mac kBroadcast{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
const UdpFrameEncoder::Mac kGateway{{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}};

QByteArray asBytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

// The probe of the online sub-controller, written out: head, command, four 0xff, 64 zeros, tail.
Bytes probePayload()
{
    Bytes p = {0xaa, 0xbb, 0x06, 0x05, 0xd1, 0xff, 0xff, 0xff, 0xff};
    p.resize(73, 0);
    p.insert(p.end(), {0xaa, 0xbb, 0xcc, 0xdd});
    return p;
}

// Every payload of a send pass, in order.
std::vector<Bytes> passPayloads(const LiveSnapshot& s)
{
    std::vector<Bytes> frames;
    OnlineFrames::sendPass(s, 1, true,
                           [&](const std::uint8_t* p, std::size_t n) { frames.emplace_back(p, p + n); });
    return frames;
}

LiveSnapshot ports(int count, int lamps, bool white = false)
{
    LiveSnapshot s;
    s.portLampCounts.assign(std::size_t(count), lamps);
    s.currentPort = count / 2;
    s.lampTypeFound = true;
    s.useWhite = white;
    s.icNum = 20;
    s.sup = {{-3, 1, 2, 3}};
    return s;
}

Request openRequest(const char* name)
{
    Request r;
    r.kind = Kind::Open;
    r.name = name;
    return r;
}

// A send request of `payloads` to `destination`, encoded.
QByteArray sendMessage(std::uint32_t handle, const std::vector<Bytes>& payloads,
                       const UdpFrameEncoder::Mac& destination = kBroadcast)
{
    PayloadBatch batch;
    for (const Bytes& p : payloads)
        EXPECT_TRUE(batch.append(p.data(), p.size()));
    const PayloadEntries entries = batch.entries();
    return RawNetworkProtocol::encodeSendHead(handle, destination) +
           QByteArray(reinterpret_cast<const char*>(entries.data()), int(entries.size()));
}

Request arpRequest(std::uint32_t handle, const UdpFrameEncoder::Ipv4& target, int waitMs = 1000)
{
    Request r;
    r.kind = Kind::Arp;
    r.handle = handle;
    r.target = target;
    r.waitMs = waitMs;
    return r;
}

Status statusOf(const QByteArray& reply)
{
    return reply.isEmpty() ? Status::Failed : Status(std::uint8_t(reply.at(0)));
}

// The adapters the fake capture library lists: two Ethernet adapters and what the program never
// lists.
QList<CaptureDeviceInfo> listed()
{
    return {device("eth1", ""), device("eth2", ""), device("lo", "", {}, true), device("usbmon1", ""),
            device("vmnet1", "VMware Virtual Ethernet Adapter")};
}

// A simulated clock, installed as the process's while it lives.
struct InstalledClock
{
    SimulatedClock clock;
    InstalledClock() { Clock::install(&clock); }
    ~InstalledClock() { Clock::install(nullptr); }
    InstalledClock(const InstalledClock&) = delete;
    InstalledClock& operator=(const InstalledClock&) = delete;
};

// A server on the fake capture library, asked as the window asks.
struct ServerOnFakes
{
    FakeWire wire;
    FakeBackend backend{wire, listed()};
    QByteArray kernelKnows; // what the kernel's neighbour table holds for 192.168.4.1 on kernelKnowsOn
    QString kernelKnowsOn = QStringLiteral("eth1");
    RawNetworkServer server{backend, [this](const QString& ip, const QString& device) {
                                return ip == QLatin1String("192.168.4.1") && device == kernelKnowsOn
                                           ? kernelKnows
                                           : QByteArray();
                            }};

    Reply ask(Kind kind, const QByteArray& request)
    {
        Reply reply;
        EXPECT_TRUE(RawNetworkProtocol::decode(kind, server.answer(request), reply, nullptr));
        return reply;
    }
    Reply ask(const Request& request) { return ask(request.kind, RawNetworkProtocol::encode(request)); }
    Reply askSend(std::uint32_t handle, const std::vector<Bytes>& payloads,
                  const UdpFrameEncoder::Mac& destination = kBroadcast)
    {
        return ask(Kind::Send, sendMessage(handle, payloads, destination));
    }
    std::uint32_t open(const char* name = "eth1")
    {
        const Reply reply = ask(openRequest(name));
        EXPECT_EQ(reply.status, Status::Ok) << reply.bytes.toStdString();
        return reply.handle;
    }
};

} // namespace

// The batch carries its payloads in the send request's layout: a 16-bit little-endian length
// before each.
TEST(PayloadBatch, KeepsPayloadsWithTheirLengthsAndCutsThemIntoRunsOfWholeEntries)
{
    PayloadBatch batch;
    const Bytes a = {1, 2, 3};
    const Bytes b(300, 7);
    EXPECT_TRUE(batch.append(a.data(), a.size()));
    EXPECT_TRUE(batch.append(b.data(), b.size()));
    EXPECT_FALSE(batch.append(a.data(), 0)) << "an empty payload";
    const Bytes tooLong(UdpFrameEncoder::kMaxPayload + 1, 0);
    EXPECT_FALSE(batch.append(tooLong.data(), tooLong.size()));
    EXPECT_EQ(batch.count(), 2u);
    Bytes expected = {3, 0, 1, 2, 3, 0x2c, 0x01}; // 3, then 300
    expected.insert(expected.end(), b.begin(), b.end());
    const PayloadEntries entries = batch.entries();
    EXPECT_EQ(Bytes(entries.data(), entries.data() + entries.size()), expected);

    std::vector<std::size_t> runs;
    entries.forEachRun(305, [&](const std::uint8_t*, std::size_t size) { runs.push_back(size); });
    EXPECT_EQ(runs, (std::vector<std::size_t>{5, 302})) << "both together are 307 bytes";
    runs.clear();
    entries.forEachRun(307, [&](const std::uint8_t*, std::size_t size) { runs.push_back(size); });
    EXPECT_EQ(runs, (std::vector<std::size_t>{307}));
    runs.clear();
    entries.forEachRun(4, [&](const std::uint8_t*, std::size_t size) { runs.push_back(size); });
    EXPECT_EQ(runs, (std::vector<std::size_t>{5, 302})) << "an entry longer than a run is a run of its own";

    PayloadEntries read;
    EXPECT_TRUE(PayloadEntries::read(expected.data(), expected.size(), read));
    EXPECT_EQ(read.count(), 2u);
    EXPECT_EQ(read.data(), expected.data()) << "read where they are, not copied";
    for (const Bytes& bad : {Bytes{3, 0, 1, 2}, Bytes{0, 0}, Bytes{3}, Bytes{0xa7, 0x07, 1}}) {
        EXPECT_FALSE(PayloadEntries::read(bad.data(), bad.size(), read));
        EXPECT_TRUE(read.isEmpty());
    }
}

// What the window may ask: every malformed or out-of-range request is refused with a reason
// before anything is done.
TEST(RawNetworkProtocol, MalformedRequestsAreRefused)
{
    const Bytes probe = probePayload();
    const QByteArray entry = bytes({77, 0}) + asBytes(probe.data(), probe.size());
    const QByteArray sendHead = bytes({2, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff});
    const struct
    {
        const char* what;
        QByteArray message;
    } cases[] = {
        {"empty", QByteArray()},
        {"unknown kind", bytes({9, 1, 0, 0, 0})},
        {"open without name", bytes({1, 0})},
        {"open, name of 16 bytes", bytes({1, 16}) + QByteArray(16, 'e')},
        {"open, name holds NUL", bytes({1, 4, 'e', 0, 'h', '0'})},
        {"open, name longer than said", bytes({1, 5, 'e', 't', 'h'})},
        {"open, with the options it took once", bytes({1, 1, 0xe8, 0x03, 1, 0, 4, 'e', 't', 'h', '0'})},
        {"send without payload", sendHead},
        {"send, payload cut short", sendHead + entry.left(40)},
        {"send, empty payload", sendHead + bytes({0, 0})},
        {"send, payload of 1959 bytes", sendHead + bytes({0xa7, 0x07}) + QByteArray(1959, 'x')},
        {"send, destination cut short", bytes({2, 1, 0, 0, 0, 0xff, 0xff})},
        {"probe waiting 0 ms", bytes({3, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0})},
        {"probe waiting 1001 ms", bytes({3, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xe9, 0x03})},
        {"probe without its destination", bytes({3, 1, 0, 0, 0, 0xc8, 0})},
        {"close, a byte too many", bytes({4, 1, 0, 0, 0, 0})},
        {"arp, wait of 5001 ms", bytes({5, 1, 0, 0, 0, 192, 168, 4, 1, 0x89, 0x13})},
        {"arp with the sender it took once",
         bytes({5, 192, 168, 4, 2, 192, 168, 4, 1, 0xe8, 0x03, 4, 'e', 't', 'h', '0'})},
        {"longer than any message", sendHead + QByteArray(int(RawNetworkProtocol::kMaxMessage), 'x')},
    };
    for (const auto& c : cases) {
        Request request;
        QString why;
        EXPECT_FALSE(RawNetworkProtocol::decode(c.message, request, &why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }
}

TEST(RawNetworkProtocol, RequestsOfEveryKindReadBackAsWritten)
{
    Request probeRequest;
    probeRequest.kind = Kind::Probe;
    probeRequest.handle = 9;
    probeRequest.destinationMac = kGateway;
    probeRequest.waitMs = 200;
    Request close;
    close.kind = Kind::Close;
    close.handle = 7;
    for (const Request& written :
         {openRequest("enp3s0"), probeRequest, close, arpRequest(3, {{192, 168, 4, 1}}, 0)}) {
        Request read;
        QString why;
        ASSERT_TRUE(RawNetworkProtocol::decode(RawNetworkProtocol::encode(written), read, &why))
            << why.toStdString();
        EXPECT_EQ(read.kind, written.kind);
        EXPECT_EQ(read.handle, written.handle);
        EXPECT_EQ(read.name, written.name);
        EXPECT_EQ(read.target, written.target);
        EXPECT_EQ(read.destinationMac, written.destinationMac);
        EXPECT_EQ(read.waitMs, written.waitMs);
    }
    // Kind, handle, destination, then the wait in milliseconds.
    EXPECT_EQ(RawNetworkProtocol::encode(probeRequest),
              bytes({3, 9, 0, 0, 0, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 0xc8, 0}));
    // Kind, handle, destination, then the entries as the batch holds them, read where they are.
    const Bytes probe = probePayload();
    const QByteArray send = sendMessage(0x01020304, {probe, probe}, kGateway);
    EXPECT_EQ(send.left(int(RawNetworkProtocol::kSendHeader) + 2),
              bytes({2, 4, 3, 2, 1, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 77, 0}));
    Request read;
    ASSERT_TRUE(RawNetworkProtocol::decode(send, read, nullptr));
    EXPECT_EQ(read.handle, 0x01020304u);
    EXPECT_EQ(read.destinationMac, kGateway);
    EXPECT_EQ(read.payloads.count(), 2u);
    EXPECT_EQ(reinterpret_cast<const char*>(read.payloads.data()),
              send.constData() + RawNetworkProtocol::kSendHeader);
    EXPECT_EQ(RawNetworkProtocol::encode(read), send);
}

// What the helper answers is checked as closely: an answer that does not fit its question is
// never taken.
TEST(RawNetworkProtocol, AnswersThatDoNotFitTheirRequestAreRefused)
{
    const struct
    {
        const char* what;
        Kind kind;
        QByteArray message;
    } cases[] = {
        {"empty", Kind::Send, QByteArray()},
        {"unknown status", Kind::Send, bytes({7})},
        {"no permission to send", Kind::Send, bytes({1})},
        {"an open that timed out", Kind::Open, bytes({3})},
        {"an open without its addresses", Kind::Open, bytes({0, 1, 0, 0, 0})},
        {"an open whose IPv4 flag is 2", Kind::Open,
         bytes({0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 1, 10, 0, 0, 2, 2})},
        {"a send without its count", Kind::Send, bytes({0, 1, 0})},
        {"a reply of 19 bytes", Kind::Probe, bytes({0}) + QByteArray(19, 'x')},
        {"a time-out with a text", Kind::Probe, bytes({3, 'x'})},
        {"an address of five bytes", Kind::Arp, bytes({0, 1, 2, 3, 4, 5})},
        {"a close with bytes", Kind::Close, bytes({0, 0})},
        {"a reason of 1001 bytes", Kind::Open, bytes({2}) + QByteArray(1001, 'x')},
    };
    for (const auto& c : cases) {
        Reply reply;
        QString why;
        EXPECT_FALSE(RawNetworkProtocol::decode(c.kind, c.message, reply, &why)) << c.what;
    }
}

// The helper sends only what the program's own encoders make: every payload of their frames
// passes, and any change to what they hold fixed does not.
TEST(RawNetworkProtocol, OnlyThePayloadsTheProgramBuildsPass)
{
    std::vector<Bytes> program = {probePayload()};
    for (const LiveSnapshot& s : {ports(16, 1024), ports(3, 5, true), ports(101, 0), ports(1, 40)}) {
        const std::vector<Bytes> pass = passPayloads(s);
        program.insert(program.end(), pass.begin(), pass.end());
    }
    for (const auto& [lamps, extra] :
         {std::pair{0, 1}, std::pair{8, 0}, std::pair{1100, 2}, std::pair{5178, 0}}) {
        BoxFrames::Frame frame;
        const std::size_t length = BoxFrames::bitmapFrame(3, 13, lamps, extra, 3, frame);
        program.emplace_back(frame.begin(), frame.begin() + std::ptrdiff_t(length));
    }
    const std::uint8_t shortChunk[5] = {1, 2, 3, 4, 5};
    std::array<std::uint8_t, OnlineFrames::kPixelMaxLength> padded{};
    const std::size_t paddedLength = OnlineFrames::pixelData(4, shortChunk, sizeof shortChunk, padded.data());
    program.emplace_back(padded.begin(), padded.begin() + std::ptrdiff_t(paddedLength));
    for (const Bytes& p : program)
        EXPECT_TRUE(RawNetworkProtocol::isProgramPayload(p.data(), p.size())) << "command " << int(p[4]);

    const std::vector<Bytes> pass = passPayloads(ports(2, 3));
    const Bytes& start = pass.front();
    const Bytes& table = pass.at(1);
    const Bytes& pixels = pass.at(2);
    const Bytes& gamma = pass.back();
    BoxFrames::Frame boxFrame;
    const Bytes box(boxFrame.begin(),
                    boxFrame.begin() + std::ptrdiff_t(BoxFrames::bitmapFrame(3, 1, 8, 0, 0, boxFrame)));
    const Bytes shortPixels(padded.begin(), padded.begin() + std::ptrdiff_t(paddedLength));
    struct Change
    {
        const char* what;
        Bytes payload;
        std::size_t at;
        int value; // -1: the payload as it stands
    };
    // A frame the program builds, changed at one byte, or something else altogether.
    Bytes udpOfSomeoneElse = {0x12, 0x34, 0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0};
    Bytes fragment(600, 0x45); // the second part of a fragmented datagram carries no header of ours
    Bytes wholeFrame(100, 0);
    wholeFrame[12] = 0x08; // a whole Ethernet frame with its own addresses, handed over as a payload
    const Change changes[] = {
        {"a start command with another fixed byte", start, 9, 0x02},
        {"a start command with a byte in its zeros", start, 100, 0x01},
        {"a probe of other bytes", probePayload(), 5, 0x00},
        {"an unknown command", start, 4, 0xe6},
        {"another envelope head", table, 2, 0x07},
        {"another envelope tail", table, table.size() - 1, 0xde},
        {"a port table that says more entries than it has", table, 6, 2 * 13 + 13},
        {"a port table entry of another data length", table, 7 + 2, 0x0d},
        {"a port table entry without its constant 8", table, 7 + 9, 9},
        {"a port table entry without its 't'", table, 7 + 12, 0x75},
        {"a pixel frame longer than it says", pixels, 8, 0x9f},
        {"a short pixel frame with bytes in its padding", shortPixels, 20, 0x01},
        {"a gamma table one byte short", Bytes(gamma.begin() + 1, gamma.end()), 0, -1},
        {"a debug box frame whose bitmap length is wrong", box, 11, 0x00},
        {"a debug box frame without its trailer", box, box.size() - 1, 0xde},
        {"a debug box frame of another chip family", box, 6, 32},
        {"a debug box frame shorter than 400 bytes", Bytes(box.begin(), box.begin() + 399), 0, -1},
        {"someone else's UDP payload", udpOfSomeoneElse, 0, -1},
        {"an IP fragment", fragment, 0, -1},
        {"a whole Ethernet frame", wholeFrame, 0, -1},
    };
    for (const Change& c : changes) {
        Bytes p = c.payload;
        ASSERT_FALSE(p.empty()) << c.what;
        if (c.value >= 0)
            p.at(c.at) = std::uint8_t(c.value);
        EXPECT_FALSE(RawNetworkProtocol::isProgramPayload(p.data(), p.size())) << c.what;
    }
}

// The frame the helper builds for the program's probe, from the adapter's own addresses, as the
// wrapper's table lays it out.
TEST(RawNetworkServer, WrapsThePayloadsItselfFromTheAdaptersOwnAddresses)
{
    ServerOnFakes fakes;
    std::uint32_t handle = fakes.open();
    const Reply sent = fakes.askSend(handle, {probePayload()});
    EXPECT_EQ(sent.status, Status::Ok);
    EXPECT_EQ(sent.count, 1u);
    ASSERT_EQ(fakes.wire.sent.size(), 1u);
    Bytes expected = {
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff,       // destination MAC: broadcast, as asked
        0x02, 0,    0,    0,    0,    0x01,       // source MAC: the adapter's own
        0x08, 0x00, 0x45, 0x00,                   // EtherType, version/IHL, type of service
        0x00, 0x69,                               // total length 77 + 28
        0x00, 0x00, 0x00, 0x00, 0x80, 0x11,       // identification, no fragment, TTL, UDP
        0xb1, 0x30,                               // header checksum
        192,  168,  4,    2,    192,  168,  4, 1, // the adapter's own IPv4, the controller's
        0x07, 0x90, 0x07, 0x90,                   // ports 1936
        0x00, 0x55,                               // UDP length 77 + 8
        0x4b, 0x97,                               // UDP checksum
    };
    const Bytes probe = probePayload();
    expected.insert(expected.end(), probe.begin(), probe.end());
    EXPECT_TRUE(framesEqual(expected, fakes.wire.sent[0]));

    // The gateway's address once ARP gave it; the sender of the question is the adapter.
    fakes.wire.arpAnswer = kGateway;
    const Reply arp = fakes.ask(arpRequest(handle, {{192, 168, 4, 1}}, 1000));
    ASSERT_EQ(arp.status, Status::Ok);
    EXPECT_EQ(arp.bytes, asBytes(kGateway.data(), 6));
    ASSERT_EQ(fakes.wire.arpAsked.size(), 1u);
    EXPECT_EQ(fakes.wire.arpAsked[0].waitMs, 1000);
    EXPECT_EQ(fakes.askSend(handle, {probe}, kGateway).status, Status::Ok);
    ASSERT_EQ(fakes.wire.sent.size(), 2u);
    EXPECT_EQ(Bytes(fakes.wire.sent[1].begin(), fakes.wire.sent[1].begin() + 6),
              Bytes(kGateway.begin(), kGateway.end()));
    // Only on that adapter; still there when the window opens it again.
    handle = fakes.open("eth2");
    EXPECT_EQ(fakes.askSend(handle, {probe}, kGateway).status, Status::Refused);
    handle = fakes.open("eth1");
    EXPECT_EQ(fakes.askSend(handle, {probe}, kGateway).status, Status::Ok);
    EXPECT_EQ(fakes.wire.arpAsked.size(), 1u);
    EXPECT_EQ(fakes.server.refused(), 1u);
}

// The window may take the gateway's address from the kernel's neighbour table without asking
// ARP: the helper takes it from there too, and only for the open adapter.
TEST(RawNetworkServer, TakesTheGatewayTheKernelKnowsForTheOpenAdapter)
{
    ServerOnFakes fakes;
    std::uint32_t handle = fakes.open("eth2");
    fakes.kernelKnows = asBytes(kGateway.data(), 6);
    EXPECT_EQ(fakes.askSend(handle, {probePayload()}, kGateway).status, Status::Refused);
    handle = fakes.open("eth1");
    EXPECT_EQ(fakes.askSend(handle, {probePayload()}, kGateway).status, Status::Ok);
    EXPECT_EQ(fakes.wire.sent.size(), 1u);
    EXPECT_TRUE(fakes.wire.arpAsked.empty());
}

// The requests a module injected into the window sent the helper when it did whatever it was
// asked: each is refused, nothing of them reaches the wire, and the window can still open its
// adapter and send after them.
TEST(RawNetworkServer, RefusesEveryRequestThatIsNotTheProgramsOwn)
{
    ServerOnFakes fakes;
    std::vector<QString> logged;
    static std::vector<QString>* sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (m.contains(QLatin1String("network helper refused")))
                sink->push_back(m);
        });

    const std::uint32_t handle = fakes.open();
    const Bytes probe = probePayload();
    Bytes forgedFrame(UdpFrameEncoder::kFrameBufferSize);
    UdpFrameEncoder::Addresses forged;
    forged.sourceMac = {{0x02, 0xde, 0xad, 0xbe, 0xef, 0x01}};
    forged.sourceIp = {{10, 55, 2, 254}};
    forgedFrame.resize(UdpFrameEncoder::encode(forged, probe.data(), probe.size(), forgedFrame.data()));
    Bytes fragment = Bytes(forgedFrame.begin() + 14, forgedFrame.end());
    fragment[6] = 0x20; // more fragments
    const std::vector<Bytes> pass = passPayloads(ports(2, 3));
    std::vector<Bytes> passWithOneForged = pass;
    passWithOneForged.insert(passWithOneForged.begin() + 1, forgedFrame);
    Request probeElsewhere;
    probeElsewhere.kind = Kind::Probe;
    probeElsewhere.handle = handle + 1;
    probeElsewhere.destinationMac = kBroadcast;
    probeElsewhere.waitMs = 200;
    Request probeNeighbour = probeElsewhere;
    probeNeighbour.handle = handle;
    probeNeighbour.destinationMac = {{0x02, 0x99, 0, 0, 0, 7}};
    Request staleClose;
    staleClose.kind = Kind::Close;
    staleClose.handle = handle + 7;

    const struct
    {
        const char* what;
        QByteArray request;
        const char* refusedAs;
    } cases[] = {
        {"a frame with a forged source, as a payload", sendMessage(handle, {forgedFrame}),
         "a payload that is not the program's"},
        {"an IP fragment", sendMessage(handle, {fragment}), "a payload that is not the program's"},
        {"a pass with one forged payload", sendMessage(handle, passWithOneForged),
         "a payload that is not the program's"},
        {"the program's payload to a neighbour's address",
         sendMessage(handle, {probe}, {{0x02, 0x99, 0, 0, 0, 7}}), "a destination"},
        {"a payload on another handle", sendMessage(handle + 1, {probe}), "a request on no open adapter"},
        {"ARP for a neighbour", RawNetworkProtocol::encode(arpRequest(handle, {{192, 168, 4, 2}})),
         "ARP for another address"},
        {"ARP for another network's gateway",
         RawNetworkProtocol::encode(arpRequest(handle, {{10, 55, 2, 1}})), "ARP for another address"},
        {"ARP as it was asked once, with a sender",
         bytes({5, 10, 55, 2, 254, 10, 55, 2, 2, 0xe8, 0x03, 4, 'e', 't', 'h', '1'}), "a malformed request"},
        {"a probe on another handle", RawNetworkProtocol::encode(probeElsewhere),
         "a request on no open adapter"},
        {"a probe to a neighbour's address", RawNetworkProtocol::encode(probeNeighbour), "a destination"},
        {"a close of another handle", RawNetworkProtocol::encode(staleClose), "a request on no open adapter"},
        // Last: a refused open lets go of the adapter open before too.
        {"the loopback", RawNetworkProtocol::encode(openRequest("lo")),
         "an adapter the program does not list"},
        {"a bus monitor", RawNetworkProtocol::encode(openRequest("usbmon1")),
         "an adapter the program does not list"},
        {"an adapter the program leaves out", RawNetworkProtocol::encode(openRequest("vmnet1")),
         "an adapter the program does not list"},
        {"an adapter nobody lists", RawNetworkProtocol::encode(openRequest("tap9")),
         "an adapter the program does not list"},
    };
    for (const auto& c : cases) {
        const QByteArray answer = fakes.server.answer(c.request);
        EXPECT_EQ(statusOf(answer), Status::Refused) << c.what;
        EXPECT_TRUE(answer.contains(c.refusedAs)) << c.what << ": " << answer.mid(1).toStdString();
        EXPECT_TRUE(fakes.wire.sent.empty()) << c.what;
        EXPECT_TRUE(fakes.wire.arpAsked.empty()) << c.what;
    }
    EXPECT_EQ(fakes.server.refused(), std::size(cases));
    EXPECT_EQ(fakes.wire.opened, fakes.wire.closed()) << "nothing left open";
    qInstallMessageHandler(previous);

    // Each kind of refusal is told once.
    EXPECT_EQ(logged.size(), 6u);
    for (const QString& line : logged)
        EXPECT_TRUE(line.contains(QLatin1String("more of these are counted"))) << line.toStdString();

    // The window's own requests still work.
    const std::uint32_t own = fakes.open("eth2");
    const Reply sent = fakes.askSend(own, pass);
    EXPECT_EQ(sent.status, Status::Ok);
    EXPECT_EQ(sent.count, pass.size());
    EXPECT_EQ(fakes.wire.sent.size(), pass.size());
}

// Opens cannot use up what the window needs: a second open lets go of the first, whose handle
// is then no more.
TEST(RawNetworkServer, KeepsOneAdapterOpenAtATime)
{
    ServerOnFakes fakes;
    std::uint32_t last = 0;
    for (int i = 0; i < 5; ++i)
        last = fakes.open(i % 2 ? "eth2" : "eth1");
    EXPECT_EQ(fakes.wire.opened, 5);
    EXPECT_EQ(fakes.wire.closed(), 4);
    EXPECT_EQ(fakes.askSend(last - 1, {probePayload()}).status, Status::Refused);
    EXPECT_EQ(fakes.askSend(last, {probePayload()}).status, Status::Ok);

    Request close;
    close.kind = Kind::Close;
    close.handle = last;
    EXPECT_EQ(fakes.ask(close).status, Status::Ok);
    EXPECT_EQ(fakes.wire.closed(), 5);
    EXPECT_EQ(fakes.askSend(last, {probePayload()}).status, Status::Refused);
}

// ARP asks only who has a.b.c.1 of the adapter's own address; an adapter without one asks nobody.
TEST(RawNetworkServer, AsksArpOnlyForTheGatewayOfTheAdaptersNetwork)
{
    ServerOnFakes fakes;
    fakes.wire.own.ipv4 = {{10, 1, 2, 77}};
    fakes.wire.arpAnswer = kGateway;
    std::uint32_t handle = fakes.open();
    const Reply answered = fakes.ask(arpRequest(handle, {{10, 1, 2, 1}}, 0));
    EXPECT_EQ(answered.status, Status::Ok);
    ASSERT_EQ(fakes.wire.arpAsked.size(), 1u);
    EXPECT_EQ(fakes.wire.arpAsked[0].waitMs, 0);
    EXPECT_EQ(fakes.ask(arpRequest(handle, {{192, 168, 4, 1}})).status, Status::Refused);

    fakes.wire.own.hasIpv4 = false;
    handle = fakes.open();
    EXPECT_EQ(fakes.ask(arpRequest(handle, {{10, 1, 2, 1}})).status, Status::Refused);
    EXPECT_EQ(fakes.wire.arpAsked.size(), 1u);
}

// A probe leaves the adapter taking in every frame while it waits: no probe waits longer than
// the program's own 200 ms, and a probe comes only a second after the one before ended, on
// whichever adapter, so that probes asked back to back cannot keep the adapter so.
TEST(RawNetworkServer, ProbesWaitNoLongerThanTheProgramsAndComeOnlyASecondApart)
{
    InstalledClock installed;
    SimulatedClock& clock = installed.clock;
    ServerOnFakes fakes;
    fakes.wire.clock = &clock; // a probe's wait passes in simulated time
    std::uint32_t handle = fakes.open();
    Request probe;
    probe.kind = Kind::Probe;
    probe.handle = handle;
    probe.destinationMac = kBroadcast;
    const auto ask = [&](int waitMs) {
        probe.waitMs = waitMs;
        return fakes.ask(probe);
    };
    for (const int tooLong : {201, 1000}) {
        const Reply refused = ask(tooLong);
        EXPECT_EQ(refused.status, Status::Refused) << tooLong;
        EXPECT_TRUE(refused.bytes.contains("not 1 to 200")) << refused.bytes.toStdString();
    }
    EXPECT_TRUE(fakes.wire.sent.empty());

    const struct
    {
        const char* what;
        std::chrono::milliseconds after; // since the step before
        bool otherAdapter;
        Status expected;
    } steps[] = {
        {"the first probe", std::chrono::milliseconds(0), false, Status::Timeout},
        {"at once after it", std::chrono::milliseconds(0), false, Status::Refused},
        {"999 ms after it", std::chrono::milliseconds(999), false, Status::Refused},
        {"a second after it", std::chrono::milliseconds(1), false, Status::Timeout},
        {"on another adapter at once", std::chrono::milliseconds(0), true, Status::Refused},
        {"on that adapter a second later", std::chrono::milliseconds(1000), false, Status::Timeout},
    };
    std::size_t probesSent = 0;
    for (const auto& step : steps) {
        clock.advance(step.after);
        if (step.otherAdapter)
            probe.handle = fakes.open("eth2");
        const Reply reply = ask(200);
        EXPECT_EQ(reply.status, step.expected) << step.what << ": " << reply.bytes.toStdString();
        if (step.expected == Status::Refused)
            EXPECT_TRUE(reply.bytes.contains("a probe sooner than a second")) << step.what;
        else
            ++probesSent;
        EXPECT_EQ(fakes.wire.sent.size(), probesSent) << step.what;
    }
}

// The frames go from the addresses the adapter has at each request: a new lease or an
// administrator's change reaches the next send. The gateway ARP gave on the adapter is still
// sent to after its address moved; without an IPv4 address the frames go from 192.168.31.2.
TEST(RawNetworkServer, SendsFromTheAdaptersAddressesAsTheyAreAtEachRequest)
{
    ServerOnFakes fakes;
    fakes.wire.arpAnswer = kGateway;
    const std::uint32_t handle = fakes.open();
    ASSERT_EQ(fakes.ask(arpRequest(handle, {{192, 168, 4, 1}})).status, Status::Ok);
    const struct
    {
        const char* what;
        AdapterAddresses own;
        Bytes sourceMac;
        Bytes sourceIp;
    } steps[] = {
        {"as opened", fakes.wire.own, {0x02, 0, 0, 0, 0, 0x01}, {192, 168, 4, 2}},
        {"a new hardware address and lease",
         {{{0x02, 0, 0, 0, 0, 0x2a}}, {{192, 168, 4, 3}}, true},
         {0x02, 0, 0, 0, 0, 0x2a},
         {192, 168, 4, 3}},
        {"a lease on another network",
         {{{0x02, 0, 0, 0, 0, 0x2a}}, {{10, 1, 2, 77}}, true},
         {0x02, 0, 0, 0, 0, 0x2a},
         {10, 1, 2, 77}},
        {"no IPv4 address",
         {{{0x02, 0, 0, 0, 0, 0x2a}}, {{10, 1, 2, 77}}, false},
         {0x02, 0, 0, 0, 0, 0x2a},
         {192, 168, 31, 2}},
    };
    for (const auto& step : steps) {
        fakes.wire.own = step.own;
        fakes.wire.sent.clear();
        for (const UdpFrameEncoder::Mac& destination : {kBroadcast, kGateway}) {
            const Reply sent = fakes.askSend(handle, {probePayload()}, destination);
            EXPECT_EQ(sent.status, Status::Ok) << step.what << ": " << sent.bytes.toStdString();
        }
        ASSERT_EQ(fakes.wire.sent.size(), 2u) << step.what;
        for (const Bytes& frame : fakes.wire.sent) {
            EXPECT_EQ(Bytes(frame.begin() + 6, frame.begin() + 12), step.sourceMac) << step.what;
            EXPECT_EQ(Bytes(frame.begin() + 26, frame.begin() + 30), step.sourceIp) << step.what;
        }
        EXPECT_EQ(Bytes(fakes.wire.sent[1].begin(), fakes.wire.sent[1].begin() + 6),
                  Bytes(kGateway.begin(), kGateway.end()))
            << step.what;
    }
    // ARP asks only for the a.b.c.1 of the address the adapter has now, and not without one.
    EXPECT_EQ(fakes.ask(arpRequest(handle, {{10, 1, 2, 1}})).status, Status::Refused);
    fakes.wire.own.hasIpv4 = true;
    EXPECT_EQ(fakes.ask(arpRequest(handle, {{192, 168, 4, 1}})).status, Status::Refused);
    EXPECT_EQ(fakes.ask(arpRequest(handle, {{10, 1, 2, 1}})).status, Status::Ok);
}

// The helper keeps to the adapter it opened when an administrator renames it and another
// adapter takes its old name: the gateway ARP gave stays that adapter's, the kernel's neighbour
// table is read for it under its new name, and the adapter that now has the old name is given
// neither, also when the window opens it.
TEST(RawNetworkServer, KeepsToTheOpenedAdapterWhenAnotherTakesItsName)
{
    const UdpFrameEncoder::Mac neighbour{{0x02, 0x77, 0, 0, 0, 0x01}};
    ServerOnFakes fakes;
    fakes.wire.arpAnswer = kGateway;
    std::uint32_t handle = fakes.open("eth1");
    ASSERT_EQ(fakes.ask(arpRequest(handle, {{192, 168, 4, 1}})).status, Status::Ok);
    // eth1 is called lan0 now, and eth2 eth1; the kernel knows a neighbour on the adapter called eth1.
    fakes.wire.renamed = {{1, QStringLiteral("lan0")}, {2, QStringLiteral("eth1")}};
    fakes.kernelKnows = asBytes(neighbour.data(), neighbour.size());
    const auto sendTo = [&](const UdpFrameEncoder::Mac& destination) {
        return fakes.askSend(handle, {probePayload()}, destination).status;
    };
    EXPECT_EQ(sendTo(kGateway), Status::Ok) << "the gateway ARP gave on the opened adapter";
    EXPECT_EQ(sendTo(neighbour), Status::Refused) << "a neighbour of the adapter that took the name";

    handle = fakes.open("eth1");
    EXPECT_EQ(sendTo(kGateway), Status::Refused) << "the gateway of the adapter that had the name";
    EXPECT_EQ(sendTo(neighbour), Status::Ok) << "a neighbour of the adapter called eth1 now";

    handle = fakes.open("lan0");
    EXPECT_EQ(sendTo(kGateway), Status::Ok) << "its gateway, kept while it was closed";
    EXPECT_EQ(sendTo(neighbour), Status::Refused);
    fakes.kernelKnowsOn = QStringLiteral("lan0");
    EXPECT_EQ(sendTo(neighbour), Status::Ok) << "its own neighbour table, under its new name";
}

// A SOCK_SEQPACKET socket reads an empty message as it reads the end of the connection: the
// helper refuses the message with a reason and goes on serving, and still ends when the window
// goes, whether it goes with requests unanswered or after an empty one.
TEST(RawNetworkServer, AnEmptyRequestIsRefusedAndTheServerEndsOnlyWithTheWindow)
{
    for (const bool goesAfterTheEmptyOne : {false, true}) {
        SCOPED_TRACE(goesAfterTheEmptyOne ? "the window goes right after an empty request"
                                          : "the window asks on");
        ServerOnFakes fakes;
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
        UniqueFd window(pair[0]);
        const UniqueFd helperSide(pair[1]);
        // An answer that does not come fails the test rather than holding it up.
        const timeval patience{20, 0};
        ASSERT_EQ(::setsockopt(window.get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience), 0);
        std::future<void> serving =
            std::async(std::launch::async, [&] { fakes.server.serve(helperSide.get()); });
        const auto answer = [&](const QByteArray& request) {
            EXPECT_EQ(::send(window.get(), request.constData(), std::size_t(request.size()), 0),
                      request.size());
            QByteArray reply(int(RawNetworkProtocol::kMaxReply), '\0');
            const ssize_t got = ::recv(window.get(), reply.data(), std::size_t(reply.size()), 0);
            reply.resize(int(std::max<ssize_t>(got, 0)));
            return reply;
        };
        EXPECT_EQ(::send(window.get(), "", 0, 0), 0);
        if (goesAfterTheEmptyOne) {
            window.reset();
        } else {
            QByteArray reply(int(RawNetworkProtocol::kMaxReply), '\0');
            const ssize_t got = ::recv(window.get(), reply.data(), std::size_t(reply.size()), 0);
            ASSERT_GT(got, 0) << "the helper ended at the empty request";
            reply.resize(int(got));
            EXPECT_EQ(statusOf(reply), Status::Refused);
            EXPECT_TRUE(reply.contains("an empty request")) << reply.toStdString();
            for (int i = 0; i < 2; ++i) { // the next requests are answered as ever
                Reply opened;
                ASSERT_TRUE(RawNetworkProtocol::decode(
                    Kind::Open, answer(RawNetworkProtocol::encode(openRequest("eth1"))), opened, nullptr));
                EXPECT_EQ(opened.status, Status::Ok);
                EXPECT_EQ(statusOf(answer(QByteArray())), Status::Refused);
            }
            window.reset();
        }
        ASSERT_EQ(serving.wait_for(std::chrono::seconds(20)), std::future_status::ready)
            << "the helper outlived the window";
        if (!goesAfterTheEmptyOne) {
            EXPECT_EQ(fakes.server.answered(), 5u);
        }
    }
}

namespace {

// The window's side and the helper's side of a socket pair, the helper serving on a thread.
class HelperPair
{
public:
    explicit HelperPair(CaptureBackend& backend) : server(backend)
    {
        int pair[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
        m_helperSide.reset(pair[1]);
        helper = std::make_shared<RawNetworkHelper>(UniqueFd(pair[0]));
        m_thread = std::thread([this] { server.serve(m_helperSide.get()); });
    }
    ~HelperPair()
    {
        helper.reset(); // the window's side closes, the helper's loop ends
        endServing();
    }
    // Ends the helper's side as a dying helper would.
    void endServing()
    {
        if (m_thread.joinable()) {
            ::shutdown(m_helperSide.get(), SHUT_RDWR);
            m_thread.join();
            m_helperSide.reset();
        }
    }

    RawNetworkServer server;
    std::shared_ptr<RawNetworkHelper> helper;

private:
    UniqueFd m_helperSide;
    std::thread m_thread;
};

} // namespace

// The window's sender over the helper: frames go out from the adapter's own addresses, the
// probe with its reply and the ARP of the gateway work through it, and adapters close with their
// handles.
TEST(HelperCaptureBackend, TheSenderWorksThroughTheHelper)
{
    FakeWire wire;
    FakeBackend backend(wire, listed());
    HelperPair pair(backend);
    CWinPcap pcap(std::make_unique<HelperCaptureBackend>(pair.helper));
    ASSERT_EQ(pcap.listDevices(), 1) << "listed here, without the helper";
    ASSERT_EQ(pcap.open(QStringLiteral("eth1")), 1);

    const Bytes probe = probePayload();
    ASSERT_EQ(pcap.sendFrame(probe.data(), probe.size()), 1);
    ASSERT_EQ(wire.sent.size(), 1u);
    UdpFrameEncoder::Addresses own;
    own.sourceMac = wire.own.mac;
    own.sourceIp = wire.own.ipv4;
    std::array<std::uint8_t, UdpFrameEncoder::kFrameBufferSize> expected{};
    const std::size_t size = UdpFrameEncoder::encode(own, probe.data(), probe.size(), expected.data());
    EXPECT_TRUE(framesEqual(Bytes(expected.begin(), expected.begin() + std::ptrdiff_t(size)), wire.sent[0]));
    const std::uint8_t notTheProgramsOwn[] = {1, 2, 3};
    EXPECT_EQ(pcap.sendFrame(notTheProgramsOwn, sizeof notTheProgramsOwn), 0);
    EXPECT_EQ(pcap.failedFrames(), 1u);

    // The probe goes out from the adapter's own addresses, and the reply after it comes back.
    Bytes reply(80, 0x11);
    reply[0] = 0xaa, reply[1] = 0xbb, reply[2] = 0x0f, reply[3] = 0x0e, reply[4] = 0xe2;
    wire.reads.push_back({FrameCaptureHandle::ReadResult::Packet, Bytes(300, 0x45), 300});
    wire.reads.push_back({FrameCaptureHandle::ReadResult::Packet, reply, 80});
    std::uint8_t out[20] = {};
    EXPECT_EQ(pcap.probe(out, 200), 0);
    EXPECT_TRUE(std::equal(std::begin(out), std::end(out), reply.begin()));
    ASSERT_EQ(wire.sent.size(), 2u);
    EXPECT_TRUE(framesEqual(wire.sent[0], wire.sent[1]));

    ArpQuery query;
    query.deviceName = QStringLiteral("eth1");
    query.targetIp = {{192, 168, 4, 1}};
    QByteArray mac;
    EXPECT_FALSE(pcap.askArp(query, mac)) << "no answer yet";
    wire.arpAnswer = kGateway;
    ASSERT_TRUE(pcap.askArp(query, mac));
    EXPECT_EQ(mac, asBytes(kGateway.data(), 6));
    query.deviceName = QStringLiteral("eth2");
    EXPECT_FALSE(pcap.askArp(query, mac)) << "not the open adapter";
    EXPECT_EQ(wire.arpAsked.size(), 2u);

    ASSERT_EQ(pcap.open(QStringLiteral("eth2")), 1);
    EXPECT_EQ(wire.closed(), 1);
    EXPECT_EQ(pair.server.refused(), 1u) << "only the three bytes; the old handle was let go, not refused";
}

// A send pass reaches the helper whole: one request, one answer, whatever the layout; a pass
// longer than a request goes in several, sent one after the other and answered together.
TEST(HelperCaptureBackend, ASendPassIsOneRequestNotOneAFrame)
{
    FakeWire wire;
    FakeBackend backend(wire, listed());
    HelperPair pair(backend);
    CWinPcap pcap(std::make_unique<HelperCaptureBackend>(pair.helper));
    ASSERT_EQ(pcap.open(QStringLiteral("eth1")), 1);

    for (const bool large : {false, true}) {
        const LiveSnapshot layout = large ? ports(100, 1020, true) : ports(16, 1024);
        wire.sent.clear();
        const std::uint64_t before = pair.server.answered();
        const int frames = LiveSender::sendFrameOnline(pcap, layout, 1, true);
        if (large) // 405 kB: a few requests, four of at most 128 kB
            EXPECT_EQ(pair.server.answered() - before, 4u);
        else
            EXPECT_EQ(pair.server.answered() - before, 1u);
        const std::vector<Bytes> payloads = passPayloads(layout);
        ASSERT_EQ(std::size_t(frames), payloads.size());
        ASSERT_EQ(wire.sent.size(), payloads.size());
        for (std::size_t i = 0; i < payloads.size(); ++i)
            ASSERT_EQ(payloadOf(wire.sent[i]), payloads[i]) << "frame " << i;
    }
    EXPECT_EQ(pcap.failedFrames(), 0u);
}

// A helper that has ended or does not answer fails what is asked of it at once and says why;
// nothing waits without end, and a late answer is never taken for a later question's.
TEST(HelperCaptureBackend, AGoneOrSilentHelperFailsWithItsReason)
{
    FakeWire wire;
    FakeBackend backend(wire, listed());
    {
        HelperPair pair(backend);
        CWinPcap pcap(std::make_unique<HelperCaptureBackend>(pair.helper));
        QString detail;
        pcap.setNotifier([&](const QString&, const QString&, const QString& d) { detail = d; });
        ASSERT_EQ(pcap.open(QStringLiteral("eth1")), 1);
        pair.endServing();
        const Bytes probe = probePayload();
        EXPECT_EQ(pcap.sendFrame(probe.data(), probe.size()), 0);
        EXPECT_EQ(pcap.open(QStringLiteral("eth1")), 0);
        EXPECT_TRUE(detail.contains(QStringLiteral("network helper"))) << detail.toStdString();
    }
    {
        CWinPcap pcap(std::make_unique<HelperCaptureBackend>(nullptr, QStringLiteral("fork failed")));
        QString detail;
        pcap.setNotifier([&](const QString&, const QString&, const QString& d) { detail = d; });
        EXPECT_EQ(pcap.open(QStringLiteral("eth1")), 0);
        EXPECT_EQ(detail, QStringLiteral("fork failed"));
    }
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    const UniqueFd helperSide(pair[1]);
    RawNetworkHelper silent{UniqueFd(pair[0])};
    QByteArray answer;
    QString why;
    EXPECT_FALSE(silent.exchange(bytes({4, 1, 0, 0, 0}), answer, 20, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("did not answer in time"))) << why.toStdString();
    // The connection is given up: a late answer has nobody to reach, the next question fails at
    // once with the same reason, and the helper's side is closed, which ends a helper.
    EXPECT_FALSE(silent.exchange(bytes({4, 1, 0, 0, 0}), answer, 60000, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("did not answer in time"))) << why.toStdString();
    char buffer[16];
    EXPECT_EQ(::recv(helperSide.get(), buffer, sizeof buffer, 0), 5) << "the first question";
    EXPECT_EQ(::recv(helperSide.get(), buffer, sizeof buffer, 0), 0) << "then the end";
}
