#include "RawArp.h"

#include "CAdapterInfo.h"
#include "Clock.h"
#include "UniqueFd.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace RawArp {

namespace {

constexpr std::size_t kArpFrameSize = 42;

// Ethernet broadcast + ARP request "who has target, tell source".
void buildArpRequest(std::uint8_t* frame, const QByteArray& ourMac, const std::uint8_t* sourceIp,
                     const std::uint8_t* targetIp)
{
    std::memset(frame, 0xff, 6);
    std::memcpy(frame + 6, ourMac.constData(), 6);
    frame[12] = 0x08; // EtherType ARP
    frame[13] = 0x06;
    std::uint8_t* arp = frame + 14;
    arp[0] = 0x00; // hardware type Ethernet
    arp[1] = 0x01;
    arp[2] = 0x08; // protocol type IPv4
    arp[3] = 0x00;
    arp[4] = 6;    // hardware address length
    arp[5] = 4;    // protocol address length
    arp[6] = 0x00; // operation: request
    arp[7] = 0x01;
    std::memcpy(arp + 8, ourMac.constData(), 6);
    std::memcpy(arp + 14, sourceIp, 4);
    std::memset(arp + 18, 0, 6);
    std::memcpy(arp + 24, targetIp, 4);
}

// The sender's hardware address when `frame` is an ARP reply from `targetIp`.
QByteArray arpReplySender(const std::uint8_t* frame, std::size_t size, const std::uint8_t* targetIp)
{
    if (size < kArpFrameSize || frame[12] != 0x08 || frame[13] != 0x06)
        return QByteArray();
    const std::uint8_t* arp = frame + 14;
    if (arp[6] != 0x00 || arp[7] != 0x02 || std::memcmp(arp + 14, targetIp, 4) != 0)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(arp + 8), 6);
}

// The kernel may learn the answer (from our request) before our own socket sees it.
QByteArray fromNeighbourTable(const ArpQuery& query)
{
    const auto& t = query.targetIp;
    const QString ip = QStringLiteral("%1.%2.%3.%4").arg(t[0]).arg(t[1]).arg(t[2]).arg(t[3]);
    return CAdapterInfo::neighbourMac(CAdapterInfo::readNeighbourTable(), ip, query.deviceName);
}

} // namespace

bool ask(const ArpQuery& query, QByteArray& mac)
{
    QByteArray ourMac;
    CAdapterInfo adapters;
    const unsigned ifindex = if_nametoindex(query.deviceName.toLocal8Bit().constData());
    if (ifindex == 0 || !adapters.findMac(query.deviceName, ourMac))
        return false;
    const UniqueFd fd(::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ARP)));
    if (!fd.valid())
        return false;
    sockaddr_ll bindAddr{};
    bindAddr.sll_family = AF_PACKET;
    bindAddr.sll_protocol = htons(ETH_P_ARP);
    bindAddr.sll_ifindex = static_cast<int>(ifindex);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&bindAddr), sizeof bindAddr) != 0)
        return false;

    std::uint8_t request[kArpFrameSize];
    buildArpRequest(request, ourMac, query.sourceIp.data(), query.targetIp.data());
    const Clock::SteadyTime deadline =
        Clock::instance().steadyNow() + std::chrono::milliseconds(query.timeoutMs);
    // A lost request or reply is asked again a few times before the deadline.
    const auto resendEvery = std::chrono::milliseconds(250);
    Clock::SteadyTime nextSend = Clock::instance().steadyNow();
    for (;;) {
        const Clock::SteadyTime now = Clock::instance().steadyNow();
        if (now >= deadline)
            return false;
        if (now >= nextSend) {
            if (::send(fd.get(), request, sizeof request, 0) != static_cast<ssize_t>(sizeof request))
                return false;
            nextSend = now + resendEvery;
        }
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::min(deadline, nextSend) - now);
        pollfd pfd{fd.get(), POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(wait.count()) + 1);
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        std::uint8_t buffer[1600];
        const ssize_t got = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (got <= 0)
            continue;
        QByteArray answer = arpReplySender(buffer, static_cast<std::size_t>(got), query.targetIp.data());
        if (answer.isEmpty())
            answer = fromNeighbourTable(query);
        if (!answer.isEmpty()) {
            mac.append(answer);
            return true;
        }
    }
}

} // namespace RawArp
