#include "RawNetworkHelper.h"
#include "CWinPcap.h"
#include "FakeCapture.h"
#include "GoldenBytes.h"
#include "HelperCaptureBackend.h"
#include "RawNetworkProtocol.h"
#include "RawNetworkServer.h"
#include "UdpFrameEncoder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using RawNetworkProtocol::Kind;
using RawNetworkProtocol::Reply;
using RawNetworkProtocol::Request;
using RawNetworkProtocol::Status;

namespace {

// One of the program's own frames, as the sender builds it.
QByteArray programFrame(std::size_t payloadLength = 20)
{
    const std::vector<std::uint8_t> payload(payloadLength, 0x5a);
    QByteArray frame(int(UdpFrameEncoder::kFrameBufferSize), '\0');
    const std::size_t size =
        UdpFrameEncoder::encode(UdpFrameEncoder::Addresses{}, payload.data(), payload.size(),
                                reinterpret_cast<std::uint8_t*>(frame.data()));
    frame.resize(int(size));
    return frame;
}

Status statusOf(const QByteArray& reply)
{
    return reply.isEmpty() ? Status::Failed : Status(std::uint8_t(reply.at(0)));
}

// The fake adapters of FakeCapture, and an ARP answer from a.b.c.1.
class ArpBackend final : public CaptureBackend
{
public:
    explicit ArpBackend(FakeWire& wire) : m_fake(wire, {device("eth1", "")}) {}
    bool findAllDevices(QList<CaptureDeviceInfo>& devices, QString& error) override
    {
        return m_fake.findAllDevices(devices, error);
    }
    std::unique_ptr<CaptureHandle> open(const QString& name, const CaptureOpenOptions& options,
                                        CaptureOpenError& failure, QString& error) override
    {
        opened.append(name);
        return m_fake.open(name, options, failure, error);
    }
    bool askArp(const ArpQuery& query, QByteArray& mac) override
    {
        asked.push_back(query);
        if (query.targetIp[3] != 1)
            return false;
        mac.append(bytes({0x02, 0x11, 0x22, 0x33, 0x44, 0x55}));
        return true;
    }

    QStringList opened;
    std::vector<ArpQuery> asked;

private:
    FakeBackend m_fake;
};

} // namespace

// What the window may ask: every malformed or out-of-range request is refused with a reason
// before anything is done.
TEST(RawNetworkProtocol, MalformedRequestsAreRefused)
{
    const QByteArray frame = programFrame();
    const struct
    {
        const char* what;
        QByteArray message;
    } cases[] = {
        {"empty", QByteArray()},
        {"unknown kind", bytes({9, 1, 0, 0, 0})},
        {"open without name", bytes({1, 1, 0xe8, 0x03, 1, 0, 0})},
        {"open, name of 16 bytes", bytes({1, 1, 0xe8, 0x03, 1, 0, 16}) + QByteArray(16, 'e')},
        {"open, name holds NUL", bytes({1, 1, 0xe8, 0x03, 1, 0, 4, 'e', 0, 'h', '0'})},
        {"open, name longer than said", bytes({1, 1, 0xe8, 0x03, 1, 0, 5, 'e', 't', 'h'})},
        {"open, promiscuous flag 2", bytes({1, 2, 0xe8, 0x03, 1, 0, 4, 'e', 't', 'h', '0'})},
        {"open, snapshot of 63", bytes({1, 1, 63, 0, 1, 0, 4, 'e', 't', 'h', '0'})},
        {"open, read time-out 0", bytes({1, 1, 0xe8, 0x03, 0, 0, 4, 'e', 't', 'h', '0'})},
        {"open, read time-out 1001", bytes({1, 1, 0xe8, 0x03, 0xe9, 0x03, 4, 'e', 't', 'h', '0'})},
        {"open, a byte too many", bytes({1, 1, 0xe8, 0x03, 1, 0, 4, 'e', 't', 'h', '0', 0})},
        {"send, frame of 41 bytes", bytes({2, 1, 0, 0, 0}) + frame.left(41)},
        {"send, frame of 2001 bytes", bytes({2, 1, 0, 0, 0}) + QByteArray(2001, 'x')},
        {"read, handle of 3 bytes", bytes({3, 1, 0, 0})},
        {"close, a byte too many", bytes({4, 1, 0, 0, 0, 0})},
        {"arp, time-out 0", bytes({5, 192, 168, 4, 2, 192, 168, 4, 1, 0, 0, 4, 'e', 't', 'h', '0'})},
        {"arp, time-out 5001", bytes({5, 192, 168, 4, 2, 192, 168, 4, 1, 0x89, 0x13, 4, 'e', 't', 'h', '0'})},
        {"arp, address cut short", bytes({5, 192, 168, 4, 2, 192, 168})},
        {"longer than any message", bytes({2, 1, 0, 0, 0}) + QByteArray(2044, 'x')},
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
    Request open;
    open.kind = Kind::Open;
    open.name = "enp3s0";
    Request send;
    send.kind = Kind::Send;
    send.handle = 0x01020304;
    send.frame = programFrame(UdpFrameEncoder::kMaxPayload);
    Request arp;
    arp.kind = Kind::Arp;
    arp.name = "eth1";
    arp.arp.sourceIp = {{192, 168, 4, 2}};
    arp.arp.targetIp = {{192, 168, 4, 1}};
    arp.arp.timeoutMs = 5000;
    for (const Request& written : {open, send, arp}) {
        Request read;
        QString why;
        ASSERT_TRUE(RawNetworkProtocol::decode(RawNetworkProtocol::encode(written), read, &why))
            << why.toStdString();
        EXPECT_EQ(read.kind, written.kind);
        EXPECT_EQ(read.handle, written.handle);
        EXPECT_EQ(read.name, written.name);
        EXPECT_EQ(read.frame, written.frame);
        EXPECT_EQ(read.options.snapLength, written.options.snapLength);
        EXPECT_EQ(read.options.readTimeoutMs, written.options.readTimeoutMs);
        EXPECT_EQ(read.options.promiscuous, written.options.promiscuous);
        EXPECT_EQ(read.arp.sourceIp, written.arp.sourceIp);
        EXPECT_EQ(read.arp.targetIp, written.arp.targetIp);
        EXPECT_EQ(read.arp.timeoutMs, written.arp.timeoutMs);
    }
    EXPECT_EQ(std::size_t(RawNetworkProtocol::encode(send).size()), RawNetworkProtocol::kMaxMessage - 43);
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
        {"an open without its handle", Kind::Open, bytes({0, 1, 0})},
        {"a read without its bytes", Kind::Read, bytes({0, 80, 0, 0, 0})},
        {"a read of 91 bytes", Kind::Read, bytes({0, 91, 0, 0, 0}) + QByteArray(91, 'x')},
        {"a time-out with a text", Kind::Read, bytes({3, 'x'})},
        {"an address of five bytes", Kind::Arp, bytes({0, 1, 2, 3, 4, 5})},
        {"a send with bytes", Kind::Send, bytes({0, 0})},
        {"a reason of 1001 bytes", Kind::Open, bytes({2}) + QByteArray(1001, 'x')},
    };
    for (const auto& c : cases) {
        Reply reply;
        QString why;
        EXPECT_FALSE(RawNetworkProtocol::decode(c.kind, c.message, reply, &why)) << c.what;
    }
}

// Only the program's own kind of frame may be sent through the helper.
TEST(RawNetworkProtocol, OnlyTheProgramsFramesPass)
{
    const QByteArray good = programFrame();
    EXPECT_TRUE(RawNetworkProtocol::isProgramFrame(good));
    EXPECT_TRUE(RawNetworkProtocol::isProgramFrame(programFrame(0)));
    EXPECT_TRUE(RawNetworkProtocol::isProgramFrame(programFrame(UdpFrameEncoder::kMaxPayload)));
    const struct
    {
        const char* what;
        int at;
        int value;
    } changes[] = {
        {"an ARP frame", 13, 0x06},          {"IPv4 with options", 14, 0x46}, {"TCP", 23, 6},
        {"IPv4 length one short", 17, 0x2f}, {"from port 1937", 35, 0x91},    {"to port 80", 36, 0x00},
        {"UDP length one long", 39, 0x1d},
    };
    for (const auto& c : changes) {
        QByteArray bad = good;
        bad[c.at] = char(c.value);
        EXPECT_FALSE(RawNetworkProtocol::isProgramFrame(bad)) << c.what;
    }
    EXPECT_FALSE(RawNetworkProtocol::isProgramFrame(good.left(41)));
    EXPECT_FALSE(RawNetworkProtocol::isProgramFrame(good + QByteArray(1, 0)));
}

// A window taken over by foreign code can make the helper do no more than the program does:
// no other frame goes out, nothing but a controller reply comes back, handles are its own
// and few.
TEST(RawNetworkServer, DoesOnlyWhatTheProgramNeeds)
{
    FakeWire wire;
    ArpBackend backend(wire);
    RawNetworkServer server(backend);
    Request open;
    open.kind = Kind::Open;
    open.name = "eth1";
    const QByteArray opened = server.answer(RawNetworkProtocol::encode(open));
    Reply reply;
    ASSERT_TRUE(RawNetworkProtocol::decode(Kind::Open, opened, reply, nullptr));
    ASSERT_EQ(reply.status, Status::Ok);
    const std::uint32_t handle = reply.handle;

    Request send;
    send.kind = Kind::Send;
    send.handle = handle;
    QByteArray arpFrame = programFrame();
    arpFrame[13] = char(0x06);
    send.frame = arpFrame;
    EXPECT_EQ(statusOf(server.answer(RawNetworkProtocol::encode(send))), Status::Refused);
    send.handle = handle + 1;
    send.frame = programFrame();
    EXPECT_EQ(statusOf(server.answer(RawNetworkProtocol::encode(send))), Status::Refused) << "not its handle";
    EXPECT_TRUE(wire.sent.empty());
    send.handle = handle;
    EXPECT_EQ(statusOf(server.answer(RawNetworkProtocol::encode(send))), Status::Ok);
    ASSERT_EQ(wire.sent.size(), 1u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(wire.sent[0].data()), int(wire.sent[0].size())),
              programFrame());

    // Someone else's traffic stays in the helper; a controller reply comes back, cut to 90 bytes.
    Bytes reply80(80, 0);
    const std::uint8_t marker[] = {0xaa, 0xbb, 0x0f, 0x0e, 0xe2};
    std::copy(std::begin(marker), std::end(marker), reply80.begin());
    wire.reads.push_back({CaptureHandle::ReadResult::Packet, Bytes(600, 0x45), 600});
    wire.reads.push_back({CaptureHandle::ReadResult::Packet, Bytes(reply80.begin(), reply80.end()), 80});
    Request read;
    read.kind = Kind::Read;
    read.handle = handle;
    EXPECT_EQ(statusOf(server.answer(RawNetworkProtocol::encode(read))), Status::Timeout);
    ASSERT_TRUE(RawNetworkProtocol::decode(Kind::Read, server.answer(RawNetworkProtocol::encode(read)), reply,
                                           nullptr));
    EXPECT_EQ(reply.status, Status::Ok);
    EXPECT_EQ(reply.wireLength, 80u);
    EXPECT_EQ(reply.bytes, QByteArray(reinterpret_cast<const char*>(reply80.data()), 80));

    // At most four adapters at once; a closed handle is gone.
    for (std::size_t i = 1; i < RawNetworkServer::kMaxHandles; ++i)
        EXPECT_EQ(statusOf(server.answer(RawNetworkProtocol::encode(open))), Status::Ok);
    EXPECT_EQ(statusOf(server.answer(RawNetworkProtocol::encode(open))), Status::Refused);
    Request close;
    close.kind = Kind::Close;
    close.handle = handle;
    EXPECT_EQ(statusOf(server.answer(RawNetworkProtocol::encode(close))), Status::Ok);
    EXPECT_EQ(statusOf(server.answer(RawNetworkProtocol::encode(close))), Status::Refused);
    EXPECT_EQ(statusOf(server.answer(RawNetworkProtocol::encode(send))), Status::Refused);
    EXPECT_EQ(statusOf(server.answer(bytes({9}))), Status::Refused);
}

namespace {

// The window's side and the helper's side of a socket pair, the helper serving on a thread.
class HelperPair
{
public:
    explicit HelperPair(CaptureBackend& backend) : m_server(backend)
    {
        int pair[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
        m_helperSide.reset(pair[1]);
        helper = std::make_shared<RawNetworkHelper>(UniqueFd(pair[0]));
        m_thread = std::thread([this] { m_server.serve(m_helperSide.get()); });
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

    std::shared_ptr<RawNetworkHelper> helper;

private:
    RawNetworkServer m_server;
    UniqueFd m_helperSide;
    std::thread m_thread;
};

} // namespace

// The window's sender over the helper: frames go out as the in-process sender builds them,
// the reply wait and the ARP of the gateway work through it, and adapters close with their handles.
TEST(HelperCaptureBackend, TheSenderWorksThroughTheHelper)
{
    FakeWire wire;
    ArpBackend backend(wire);
    HelperPair pair(backend);
    CWinPcap pcap(std::make_unique<HelperCaptureBackend>(pair.helper));
    ASSERT_EQ(pcap.listDevices(), 1) << "listed here, without the helper";
    ASSERT_EQ(pcap.open(QStringLiteral("eth1")), 1);
    EXPECT_EQ(backend.opened, QStringList{QStringLiteral("eth1")});

    const std::uint8_t payload[] = {0xaa, 0xbb, 0x06, 0x05, 0xe5, 0x01, 0x02};
    ASSERT_EQ(pcap.sendFrame(payload, sizeof payload), 1);
    ASSERT_EQ(wire.sent.size(), 1u);
    std::array<std::uint8_t, UdpFrameEncoder::kFrameBufferSize> expected{};
    const std::size_t size =
        UdpFrameEncoder::encode(pcap.addresses(), payload, sizeof payload, expected.data());
    EXPECT_EQ(wire.sent[0], Bytes(expected.begin(), expected.begin() + std::ptrdiff_t(size)));

    Bytes reply(80, 0x11);
    reply[0] = 0xaa, reply[1] = 0xbb, reply[2] = 0x0f, reply[3] = 0x0e, reply[4] = 0xe2;
    wire.reads.push_back({CaptureHandle::ReadResult::Packet, Bytes(300, 0x45), 300});
    wire.reads.push_back({CaptureHandle::ReadResult::Packet, reply, 80});
    std::uint8_t out[20] = {};
    EXPECT_EQ(pcap.waitReply(out, 5000), 0);
    EXPECT_TRUE(std::equal(std::begin(out), std::end(out), reply.begin()));

    ArpQuery query;
    query.deviceName = QStringLiteral("eth1");
    query.targetIp = {{192, 168, 4, 1}};
    QByteArray mac;
    ASSERT_TRUE(pcap.askArp(query, mac));
    EXPECT_EQ(mac, bytes({0x02, 0x11, 0x22, 0x33, 0x44, 0x55}));
    ASSERT_EQ(backend.asked.size(), 1u);
    EXPECT_EQ(backend.asked[0].deviceName, QStringLiteral("eth1"));
    query.targetIp[3] = 7;
    EXPECT_FALSE(pcap.askArp(query, mac));
}

// A helper that has ended or does not answer fails what is asked of it at once and says why;
// nothing waits without end, and a late answer is never taken for a later question's.
TEST(HelperCaptureBackend, AGoneOrSilentHelperFailsWithItsReason)
{
    FakeWire wire;
    ArpBackend backend(wire);
    {
        HelperPair pair(backend);
        CWinPcap pcap(std::make_unique<HelperCaptureBackend>(pair.helper));
        QString detail;
        pcap.setNotifier([&](const QString&, const QString&, const QString& d) { detail = d; });
        ASSERT_EQ(pcap.open(QStringLiteral("eth1")), 1);
        pair.endServing();
        const std::uint8_t payload[] = {1, 2, 3};
        EXPECT_EQ(pcap.sendFrame(payload, sizeof payload), 0);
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
