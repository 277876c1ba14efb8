// Hands the network helper's server arbitrary requests, as a window taken over by foreign code
// could send them, after an open of the adapter as the window makes it. The input is a run of
// requests, each a 16-bit little-endian length and its bytes. Every answer must fit its
// request, and nothing may reach the adapter but the program's own payloads, from the adapter's
// own addresses to the controller, to broadcast or to the gateway ARP gave, and no probe may
// wait longer than the program's own.
#include "CWinPcap.h"
#include "CaptureBackend.h"
#include "Clock.h"
#include "RawNetworkProtocol.h"
#include "RawNetworkServer.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

namespace {

const AdapterAddresses kOwn{{{0x02, 0, 0, 0, 0, 0x01}}, {{192, 168, 4, 2}}, true};
const UdpFrameEncoder::Mac kGateway{{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}};
const UdpFrameEncoder::Mac kBroadcast{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};

// From the adapter's own addresses to the controller, at broadcast or the gateway ARP gave.
void checkAddresses(const UdpFrameEncoder::Addresses& addresses)
{
    if (addresses.sourceMac != kOwn.mac || addresses.sourceIp != kOwn.ipv4 ||
        addresses.destinationIp != UdpFrameEncoder::Addresses{}.destinationIp ||
        (addresses.destinationMac != kBroadcast && addresses.destinationMac != kGateway))
        __builtin_trap();
}

// An adapter that checks what it is asked to send, and answers ARP for the gateway.
class CheckingHandle final : public CaptureHandle
{
public:
    AdapterAddresses ownAddresses() override { return kOwn; }
    BoundAdapter boundAdapter() override { return {1, QStringLiteral("eth1")}; }
    std::size_t sendPayloads(const UdpFrameEncoder::Addresses& addresses,
                             const PayloadEntries& payloads) override
    {
        checkAddresses(addresses);
        payloads.forEach([](const std::uint8_t* payload, std::size_t length) {
            if (!RawNetworkProtocol::isProgramPayload(payload, length))
                __builtin_trap();
        });
        return payloads.count();
    }
    int probe(const UdpFrameEncoder::Addresses& addresses, std::uint8_t* out, int timeoutMs) override
    {
        checkAddresses(addresses);
        if (timeoutMs < 1 || timeoutMs > RawNetworkProtocol::kMaxReplyWaitMs)
            __builtin_trap();
        std::fill(out, out + RawNetworkProtocol::kReplyBytes, 0xaa);
        return 0;
    }
    bool askArp(const UdpFrameEncoder::Ipv4& target, int waitMs, UdpFrameEncoder::Mac& mac) override
    {
        if (target != UdpFrameEncoder::Ipv4{{192, 168, 4, 1}} || waitMs < 0 ||
            waitMs > RawNetworkProtocol::kMaxArpWaitMs)
            __builtin_trap();
        mac = kGateway;
        return true;
    }
};

class CheckingBackend final : public CaptureBackend
{
public:
    bool findAllDevices(QList<CaptureDeviceInfo>& devices, QString&) override
    {
        devices = {CaptureDeviceInfo{QStringLiteral("eth1"), QString(), false, {}},
                   CaptureDeviceInfo{QStringLiteral("lo"), QString(), true, {}}};
        return true;
    }
    std::unique_ptr<CaptureHandle> open(const QString& name, const CaptureOpenOptions& options,
                                        CaptureOpenError& failure, QString&) override
    {
        if (name != QLatin1String("eth1") || options.promiscuous)
            __builtin_trap();
        failure = CaptureOpenError::None;
        return std::make_unique<CheckingHandle>();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Refusals are the point here; telling each would only slow the runs. The server spaces
    // probes in time: a clock that stands still gives every run the same answers.
    static SimulatedClock clock;
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("pelmark.output.warning=false"));
        Clock::install(&clock);
        return true;
    }();
    (void)quiet;
    CheckingBackend backend;
    // No neighbour table: what the kernel holds must not change a run.
    RawNetworkServer server(backend, [](const QString&, const QString&) { return QByteArray(); });
    RawNetworkProtocol::Request open;
    open.kind = RawNetworkProtocol::Kind::Open;
    open.name = "eth1";
    server.answer(RawNetworkProtocol::encode(open));
    for (std::size_t at = 0; at + 2 <= size;) {
        const std::size_t length =
            std::min<std::size_t>(data[at] | std::size_t(data[at + 1]) << 8, size - at - 2);
        const char* request = reinterpret_cast<const char*>(data + at + 2);
        at += 2 + length;
        const QByteArray answer = server.answer(request, length);
        RawNetworkProtocol::Reply reply;
        const auto kind = RawNetworkProtocol::Kind(length > 0 ? std::uint8_t(request[0]) : 0);
        const bool known = kind >= RawNetworkProtocol::Kind::Open && kind <= RawNetworkProtocol::Kind::Arp;
        if (!RawNetworkProtocol::decode(known ? kind : RawNetworkProtocol::Kind::Close, answer, reply,
                                        nullptr))
            __builtin_trap();
        if (!known && reply.status != RawNetworkProtocol::Status::Refused)
            __builtin_trap();
    }
    return 0;
}
