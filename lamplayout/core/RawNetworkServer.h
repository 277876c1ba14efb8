#pragma once

#include "CaptureBackend.h"
#include "Clock.h"
#include "RawNetworkProtocol.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The network helper's side: takes the window's requests (RawNetworkProtocol) and does what
// needs raw network access through `backend`. It trusts nothing it is sent, and does only what
// the program itself does:
// - one adapter is open at a time (an Open lets go of the one before), and only one that the
//   program lists (CWinPcap::isUsable);
// - frames are built here, from the adapter's own hardware and IPv4 address as they are at each
//   request, to the controller's address 192.168.4.1 and port 1936, of the program's own payloads
//   only, to the broadcast address or the hardware address that ARP or the kernel gave on this
//   adapter for the a.b.c.1 of its own address; the adapter is the one opened, whatever it is
//   called later (another adapter may take its name);
// - ARP asks only who has a.b.c.1, from the adapter's own addresses;
// - a controller's reply, to the program's own probe, is all that comes back; its wait ends at
//   its time (kMaxReplyWaitMs at most) and leaves the adapter as it was, so the helper goes on
//   serving; the next probe runs only kProbeSpacingMs after it ended.
// Whatever else is asked is refused; the first refusal of each kind is logged, the rest counted
// and logged as a sum when the server goes. Times are taken from the platform Clock. One thread.
class RawNetworkServer
{
public:
    // What the kernel's neighbour table holds for an IPv4 address ("a.b.c.d") on an adapter: its
    // six bytes, or nothing.
    using NeighbourLookup = std::function<QByteArray(const QString& ip, const QString& deviceName)>;

    // `backend` (not owned) outlives the server. The neighbour table is /proc/net/arp unless a
    // lookup is given.
    explicit RawNetworkServer(CaptureBackend& backend, NeighbourLookup neighbours = nullptr);
    ~RawNetworkServer();
    RawNetworkServer(const RawNetworkServer&) = delete;
    RawNetworkServer& operator=(const RawNetworkServer&) = delete;

    // Answers one request.
    QByteArray answer(const char* request, std::size_t size);
    QByteArray answer(const QByteArray& request)
    {
        return answer(request.constData(), std::size_t(request.size()));
    }

    // Answers the requests that arrive on `socket` (a SOCK_SEQPACKET socket) until the other
    // side closes it or it fails; an empty message is a request like any other, and refused.
    void serve(int socket);

    // Requests answered, and those refused among them.
    std::uint64_t answered() const { return m_answered; }
    std::uint64_t refused() const;

private:
    using Reply = RawNetworkProtocol::Reply;
    using Request = RawNetworkProtocol::Request;

    Reply open(const Request& request);
    Reply send(const Request& request);
    Reply probe(const Request& request);
    Reply askArp(const Request& request);
    Reply close(const Request& request);
    // Null unless `handle` names the open adapter.
    CaptureHandle* find(std::uint32_t handle) const;
    bool isListed(const QString& name, QString& why);
    // The address ARP is asked for: a.b.c.1 of the adapter's own a.b.c.d.
    static UdpFrameEncoder::Ipv4 gatewayIp(const AdapterAddresses& own);
    bool destinationAllowed(CaptureHandle& handle, const AdapterAddresses& own,
                            const UdpFrameEncoder::Mac& destination);
    bool isKnownGateway(int adapterIndex, const UdpFrameEncoder::Mac& mac) const;
    Reply refuseDestination(const UdpFrameEncoder::Mac& destination);
    // From the adapter's own addresses, whatever the window gives as the source.
    static UdpFrameEncoder::Addresses addressesFor(const AdapterAddresses& own,
                                                   const UdpFrameEncoder::Mac& destination);
    // A refusal of `kind` (a short fixed text), with what was refused.
    Reply refuse(const char* kind, const QString& detail);

    CaptureBackend& m_backend;
    NeighbourLookup m_neighbours;
    std::unique_ptr<CaptureHandle> m_handle;
    std::uint32_t m_handleId = 0; // of m_handle
    std::uint32_t m_nextHandle = 1;
    // The gateway each adapter's ARP or the kernel gave, kept while the adapter is closed and
    // when its address changes: the window goes on sending to it when it opens the adapter
    // again, or after a new lease.
    struct Gateway
    {
        UdpFrameEncoder::Ipv4 ip;
        UdpFrameEncoder::Mac mac;
    };
    std::map<int, Gateway> m_gateways;             // by adapter index; only adapters the program lists
    std::map<QString, std::uint64_t> m_refusals;   // by kind
    std::optional<Clock::SteadyTime> m_probeEnded; // when the last probe's wait ended
    std::uint64_t m_answered = 0;
};
