/*
 * Turns each request datagram into exactly one reply datagram. serve reads from the socket, and
 * answer decodes each request and dispatches it by kind to open, send, probe, askArp or close. The
 * encoded Reply then goes back. All handlers share the one open CaptureHandle and its id, and
 * every kind but Open must carry that id, or find yields null and the request is refused. Gateways
 * learned through ARP or the neighbour table are kept per adapter index across closes, and
 * destinationAllowed consults them before any frame leaves. refuse logs the first refusal of each
 * kind and counts the rest, which the destructor sums.
 */
#include "RawNetworkServer.h"

#include "CAdapterInfo.h"
#include "CWinPcap.h"
#include "PelmarkLog.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

using RawNetworkProtocol::Kind;
using RawNetworkProtocol::Reply;
using RawNetworkProtocol::Request;
using RawNetworkProtocol::Status;

namespace {

// The all-ones hardware address, which destinationAllowed accepts without any gateway lookup.
const UdpFrameEncoder::Mac kBroadcast{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};

// A reply with only a status; the reason travels as UTF-8 in bytes and stays empty when none is
// given.
Reply withStatus(Status status, const QString& reason = QString())
{
    Reply reply;
    reply.status = status;
    reply.bytes = reason.toUtf8();
    return reply;
}

QString ipText(const UdpFrameEncoder::Ipv4& ip)
{
    return CWinPcap::formatIPv4(ip.data());
}

// A SOCK_SEQPACKET socket reads an empty message as 0 bytes, as it reads the end of the
// connection: only the socket's state tells the two apart. A window that goes after an empty
// message is found when the answer cannot reach it.
bool windowGone(int socket)
{
    // POLLRDHUP asks the kernel to flag a peer that has shut down its side, and a zero timeout
    // makes poll only sample the current state.
    pollfd state{socket, POLLRDHUP, 0};
    int ready = -1;
    do
        ready = ::poll(&state, 1, 0);
    while (ready < 0 && errno == EINTR);
    // A failing poll also counts as a gone window, so serve stops rather than looping on zero-byte
    // reads.
    return ready < 0 || (state.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

} // namespace

RawNetworkServer::RawNetworkServer(CaptureBackend& backend, NeighbourLookup neighbours)
    : m_backend(backend), m_neighbours(std::move(neighbours))
{
    // When no lookup is given, the kernel's neighbour table is read again on each call, so a
    // gateway the kernel learned later still counts.
    if (!m_neighbours) {
        m_neighbours = [](const QString& ip, const QString& deviceName) {
            return CAdapterInfo::neighbourMac(CAdapterInfo::readNeighbourTable(), ip, deviceName);
        };
    }
}

RawNetworkServer::~RawNetworkServer()
{
    // Only kinds refused more than once get a summary here, because refuse already logged each
    // kind's first refusal in full.
    for (const auto& [kind, count] : m_refusals) {
        if (count > 1)
            qCWarning(lcPelmarkOutput).noquote()
                << "the network helper refused" << count << "requests:" << kind;
    }
}

std::uint64_t RawNetworkServer::refused() const
{
    std::uint64_t total = 0;
    for (const auto& refusal : m_refusals)
        total += refusal.second;
    return total;
}

Reply RawNetworkServer::refuse(const char* kind, const QString& detail)
{
    const QString what = QString::fromLatin1(kind);
    // Post-increment logs only when this kind's count was zero before, which means its first
    // refusal; later refusals just raise the count.
    if (m_refusals[what]++ == 0)
        qCWarning(lcPelmarkOutput).noquote() << "the network helper refused" << what + QLatin1String(":")
                                             << detail << "(more of these are counted)";
    // The reason joins kind and detail, e.g. "a request on no open adapter: send".
    return withStatus(Status::Refused, what + QLatin1String(": ") + detail);
}

CaptureHandle* RawNetworkServer::find(std::uint32_t handle) const
{
    // An id issued before the latest Open no longer matches, so a window holding an old handle is
    // refused rather than acting on the new adapter.
    return m_handle && handle == m_handleId ? m_handle.get() : nullptr;
}

// Checks the backend's current device list. A backend failure passes its own reason through why,
// and a name that is present but not usable gets a different reason from an absent one.
bool RawNetworkServer::isListed(const QString& name, QString& why)
{
    QList<CaptureDeviceInfo> devices;
    if (!m_backend.findAllDevices(devices, why))
        return false;
    for (const CaptureDeviceInfo& device : devices) {
        if (device.name != name)
            continue;
        if (CWinPcap::isUsable(device))
            return true;
        why = QStringLiteral("the program does not list it");
        return false;
    }
    why = QStringLiteral("no adapter of that name");
    return false;
}

Reply RawNetworkServer::open(const Request& request)
{
    // One adapter at a time, whatever comes of this one: a window asks for no more, and no
    // asking uses up what the window needs.
    m_handle.reset();
    // The id is cleared along with the handle, so find fails for the old id even when this Open is
    // refused.
    m_handleId = 0;
    // The name arrives in the system's 8-bit encoding, so it is decoded with fromLocal8Bit to
    // compare with the device list's names.
    const QString name = QString::fromLocal8Bit(request.name);
    QString why;
    if (!isListed(name, why))
        return refuse("an adapter the program does not list", name + QLatin1String(", ") + why);
    CaptureOpenError failure = CaptureOpenError::None;
    std::unique_ptr<CaptureHandle> handle = m_backend.open(name, CaptureOpenOptions{}, failure, why);
    // An open failure is not a refusal, so it is neither logged nor counted. NoPermission is kept
    // apart so the window can tell missing raw access from other errors.
    if (!handle)
        return withStatus(failure == CaptureOpenError::NoPermission ? Status::NoPermission : Status::Failed,
                          why);
    m_handle = std::move(handle);
    // Each successful Open takes a fresh id: after ids 1 then 2 are issued, a request still on 1
    // is refused.
    m_handleId = m_nextHandle++;
    Reply reply = withStatus(Status::Ok);
    reply.handle = m_handleId;
    reply.addresses = m_handle->ownAddresses();
    return reply;
}

UdpFrameEncoder::Ipv4 RawNetworkServer::gatewayIp(const AdapterAddresses& own)
{
    return {{own.ipv4[0], own.ipv4[1], own.ipv4[2], 1}};
}

bool RawNetworkServer::isKnownGateway(int adapterIndex, const UdpFrameEncoder::Mac& mac) const
{
    // Whatever address the adapter has now: a new lease or an administrator's change must not
    // cut the window off from the controller it reached before.
    const auto known = m_gateways.find(adapterIndex);
    // Looks up by adapter index, not by name, and compares only the MAC; the stored IP is not
    // consulted.
    return known != m_gateways.end() && known->second.mac == mac;
}

bool RawNetworkServer::destinationAllowed(CaptureHandle& handle, const AdapterAddresses& own,
                                          const UdpFrameEncoder::Mac& destination)
{
    // The bound adapter supplies the index and the current name of the adapter this handle was
    // opened on.
    const BoundAdapter adapter = handle.boundAdapter();
    if (destination == kBroadcast || isKnownGateway(adapter.index, destination))
        return true;
    // The window may have found a.b.c.1 in the kernel's neighbour table without asking here; the
    // table names the adapter as it is called now.
    if (!own.hasIpv4)
        return false;
    const QByteArray known = m_neighbours(ipText(gatewayIp(own)), adapter.name);
    // The lookup must give exactly six bytes equal to the destination byte for byte; the lambda
    // compares char against uint8_t as unsigned values.
    if (known.size() != 6 || !std::equal(destination.begin(), destination.end(), known.constData(),
                                         [](std::uint8_t a, char b) { return a == std::uint8_t(b); }))
        return false;
    // A match is remembered under the adapter index, so later requests pass through isKnownGateway
    // without reading the table again, even after the address changes.
    m_gateways[adapter.index] = {gatewayIp(own), destination};
    return true;
}

Reply RawNetworkServer::refuseDestination(const UdpFrameEncoder::Mac& destination)
{
    // The refused MAC is shown as colon-separated hex, e.g. 00:11:22:33:44:55.
    return refuse(
        "a destination that is neither broadcast nor the controller network's gateway",
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(destination.data()), 6).toHex(':')));
}

UdpFrameEncoder::Addresses RawNetworkServer::addressesFor(const AdapterAddresses& own,
                                                          const UdpFrameEncoder::Mac& destination)
{
    UdpFrameEncoder::Addresses addresses;
    addresses.destinationMac = destination;
    addresses.sourceMac = own.mac;
    // Without an IPv4 address, the source IP is whatever a default AdapterAddresses holds; nothing
    // the window sent is used.
    addresses.sourceIp = own.hasIpv4 ? own.ipv4 : AdapterAddresses{}.ipv4;
    return addresses;
}

Reply RawNetworkServer::send(const Request& request)
{
    CaptureHandle* handle = find(request.handle);
    if (!handle)
        return refuse("a request on no open adapter", QStringLiteral("send"));
    // A batch with one payload that is not the program's is not the program's: nothing of it goes.
    std::size_t foreign = 0;
    // Every payload is checked before anything is sent, and the count lets the refusal say how
    // many were foreign, e.g. "2 of 16 in a send".
    request.payloads.forEach([&foreign](const std::uint8_t* payload, std::size_t length) {
        if (!RawNetworkProtocol::isProgramPayload(payload, length))
            ++foreign;
    });
    if (foreign > 0)
        return refuse("a payload that is not the program's",
                      QStringLiteral("%1 of %2 in a send").arg(foreign).arg(request.payloads.count()));
    // Addresses are read fresh on each request, so a changed lease shows up in the source of the
    // next frames.
    const AdapterAddresses own = handle->ownAddresses();
    if (!destinationAllowed(*handle, own, request.destinationMac))
        return refuseDestination(request.destinationMac);
    Reply reply;
    reply.count =
        std::uint32_t(handle->sendPayloads(addressesFor(own, request.destinationMac), request.payloads));
    // Fewer frames out than payloads makes the status Failed, but the reply still reports how many
    // went.
    reply.status = reply.count == request.payloads.count() ? Status::Ok : Status::Failed;
    return reply;
}

Reply RawNetworkServer::probe(const Request& request)
{
    CaptureHandle* handle = find(request.handle);
    if (!handle)
        return refuse("a request on no open adapter", QStringLiteral("probe"));
    const AdapterAddresses own = handle->ownAddresses();
    if (!destinationAllowed(*handle, own, request.destinationMac))
        return refuseDestination(request.destinationMac);
    // The adapter takes in every frame while a probe waits: probes asked back to back must not
    // keep it so.
    const Clock::SteadyTime asked = Clock::instance().steadyNow();
    const auto spacing = std::chrono::milliseconds(RawNetworkProtocol::kProbeSpacingMs);
    // The first probe finds m_probeEnded empty and runs. After a wait that ended at t=5000 ms, any
    // probe asked before t=6000 ms is refused.
    if (m_probeEnded && asked - *m_probeEnded < spacing) {
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(asked - *m_probeEnded);
        return refuse("a probe sooner than a second after the one before",
                      QStringLiteral("%1 ms after it").arg(since.count()));
    }
    std::uint8_t out[RawNetworkProtocol::kReplyBytes] = {};
    const int waited = handle->probe(addressesFor(own, request.destinationMac), out, request.waitMs);
    // The end is recorded whether a reply came or the wait timed out, so a timed-out probe also
    // starts the spacing.
    m_probeEnded = Clock::instance().steadyNow();
    // Any nonzero result from the handle is reported as Timeout, with no reason.
    if (waited != 0)
        return withStatus(Status::Timeout);
    Reply reply = withStatus(Status::Ok);
    // The whole kReplyBytes buffer goes back; it starts zeroed before the handle fills it.
    reply.bytes = QByteArray(reinterpret_cast<const char*>(out), int(sizeof out));
    return reply;
}

Reply RawNetworkServer::askArp(const Request& request)
{
    CaptureHandle* handle = find(request.handle);
    if (!handle)
        return refuse("a request on no open adapter", QStringLiteral("ARP"));
    const AdapterAddresses own = handle->ownAddresses();
    if (!own.hasIpv4)
        return refuse("ARP on an adapter without an IPv4 address", handle->boundAdapter().name);
    // The target must be the adapter's own a.b.c.1 at this moment; ARP for any other address is
    // refused.
    if (request.target != gatewayIp(own))
        return refuse("ARP for another address than the controller network's gateway",
                      ipText(request.target));
    UdpFrameEncoder::Mac mac{};
    if (!handle->askArp(request.target, request.waitMs, mac))
        return withStatus(Status::Failed, QStringLiteral("no ARP answer"));
    // An answered ARP replaces what was stored for this adapter index, so a new gateway MAC takes
    // effect for later sends and probes.
    m_gateways[handle->boundAdapter().index] = {request.target, mac};
    Reply reply = withStatus(Status::Ok);
    reply.bytes = QByteArray(reinterpret_cast<const char*>(mac.data()), int(mac.size()));
    return reply;
}

Reply RawNetworkServer::close(const Request& request)
{
    // Closing needs the current id. The gateway table is left as it is, so a reopened adapter
    // keeps its gateway.
    if (!find(request.handle))
        return refuse("a request on no open adapter", QStringLiteral("close"));
    m_handle.reset();
    m_handleId = 0;
    return withStatus(Status::Ok);
}

QByteArray RawNetworkServer::answer(const char* message, std::size_t size)
{
    // Counts every request, including malformed and refused ones.
    ++m_answered;
    Request request;
    QString why;
    if (!RawNetworkProtocol::decode(message, size, request, &why)) {
        // The kind of a refused request may itself be unknown; a refusal reads the same for all.
        return RawNetworkProtocol::encode(Kind::Close, refuse("a malformed request", why));
    }
    Reply reply;
    switch (request.kind) {
    case Kind::Open:
        reply = open(request);
        break;
    case Kind::Send:
        reply = send(request);
        break;
    case Kind::Probe:
        reply = probe(request);
        break;
    case Kind::Close:
        reply = close(request);
        break;
    case Kind::Arp:
        reply = askArp(request);
        break;
    }
    // The reply is encoded by the request's kind, because each kind's reply carries different
    // fields.
    return RawNetworkProtocol::encode(request.kind, reply);
}

void RawNetworkServer::serve(int socket)
{
    // The buffer is one byte larger than kMaxMessage, so a message over the limit arrives as too
    // long instead of fitting exactly.
    QByteArray message(int(RawNetworkProtocol::kMaxMessage) + 1, '\0');
    for (;;) {
        const ssize_t got = ::recv(socket, message.data(), std::size_t(message.size()), MSG_TRUNC);
        if (got < 0 && errno == EINTR)
            continue;
        // A zero-length read is either an empty request or the window's end, and windowGone
        // decides which. An empty request goes on to be answered and refused.
        if (got < 0 || (got == 0 && windowGone(socket)))
            return;
        // MSG_TRUNC gives a longer message's whole length: its cut first part is refused as too long.
        const QByteArray reply =
            answer(message.constData(), std::min(std::size_t(got), std::size_t(message.size())));
        ssize_t sent = -1;
        do
            sent = ::send(socket, reply.constData(), std::size_t(reply.size()), MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        if (sent < 0)
            return;
    }
}
