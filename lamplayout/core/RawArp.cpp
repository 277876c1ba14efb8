/*
 * Finds the hardware address behind an IPv4 address with ARP on one adapter. ask() first drains
 * replies already queued, then sends requests and polls until a matching reply arrives or the
 * deadline passes. Every drain that finds no reply falls back to the kernel's neighbour table. The
 * socket opens on the first ask and is kept. The time of the last request carries over between
 * asks, so asks in quick succession share one request.
 */
#include "RawArp.h"

#include "CAdapterInfo.h"

#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// 14 bytes of Ethernet header and 28 of ARP; isAnswer takes longer frames too, such as replies
// padded to the Ethernet minimum.
constexpr std::size_t kArpFrameSize = 42;
constexpr std::uint16_t kArpReply = 2;

// Ethernet broadcast + ARP request "who has target, tell own".
void buildArpRequest(std::uint8_t* frame, const AdapterAddresses& own, const UdpFrameEncoder::Ipv4& target)
{
    std::memset(frame, 0xff, 6);
    std::memcpy(frame + 6, own.mac.data(), 6);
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
    std::memcpy(arp + 8, own.mac.data(), 6);
    std::memcpy(arp + 14, own.ipv4.data(), 4);
    std::memset(arp + 18, 0, 6);
    std::memcpy(arp + 24, target.data(), 4);
}

// True, with the sender's hardware address, when `frame` is the ARP reply of `target` to `own`.
bool isAnswer(const std::uint8_t* frame, std::size_t size, const UdpFrameEncoder::Ipv4& target,
              const AdapterAddresses& own, UdpFrameEncoder::Mac& mac)
{
    static const std::uint8_t head[] = {0x08, 0x06, 0x00, 0x01, 0x08, 0x00, 6, 4, 0x00, kArpReply};
    if (size < kArpFrameSize || std::memcmp(frame + 12, head, sizeof head) != 0)
        return false;
    const std::uint8_t* arp = frame + 14;
    // Offset 14 is the reply's sender address, which must be the one asked; offset 24 is its
    // target, which must be this adapter's.
    if (std::memcmp(arp + 14, target.data(), 4) != 0 || std::memcmp(arp + 24, own.ipv4.data(), 4) != 0)
        return false;
    std::copy_n(arp + 8, 6, mac.begin());
    return true;
}

// Lets only ARP replies into the socket, so that nobody else's requests pile up there.
bool attachReplyFilter(int socket)
{
    // Loads the EtherType at byte 12 and the ARP operation at byte 20 (14 + 6). Either mismatch
    // jumps to the last instruction, which returns 0 and drops the frame; a match keeps up to
    // 0xffff bytes.
    static sock_filter code[] = {
        {BPF_LD | BPF_H | BPF_ABS, 0, 0, 12}, // EtherType
        {BPF_JMP | BPF_JEQ | BPF_K, 0, 3, 0x0806},
        {BPF_LD | BPF_H | BPF_ABS, 0, 0, 20}, // ARP operation
        {BPF_JMP | BPF_JEQ | BPF_K, 0, 1, kArpReply},
        {BPF_RET | BPF_K, 0, 0, 0xffff},
        {BPF_RET | BPF_K, 0, 0, 0},
    };
    const sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    return ::setsockopt(socket, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
}

// The kernel may have learnt the answer itself.
bool fromNeighbourTable(const QString& device, const UdpFrameEncoder::Ipv4& target, UdpFrameEncoder::Mac& mac)
{
    const QString ip =
        QStringLiteral("%1.%2.%3.%4").arg(target[0]).arg(target[1]).arg(target[2]).arg(target[3]);
    const QByteArray known = CAdapterInfo::neighbourMac(CAdapterInfo::readNeighbourTable(), ip, device);
    if (known.size() != 6)
        return false;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(known.constData()), 6, mac.begin());
    return true;
}

} // namespace

RawArp::RawArp(int ifindex) : m_ifindex(ifindex) {}

bool RawArp::openSocket()
{
    if (m_socket.valid())
        return true;
    UniqueFd fd(::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ARP)));
    // A descriptor whose filter or bind fails is not stored, so the next ask opens a new one.
    if (!fd.valid() || !attachReplyFilter(fd.get()))
        return false;
    sockaddr_ll bindAddr{};
    bindAddr.sll_family = AF_PACKET;
    bindAddr.sll_protocol = htons(ETH_P_ARP);
    bindAddr.sll_ifindex = m_ifindex;
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&bindAddr), sizeof bindAddr) != 0)
        return false;
    m_socket = std::move(fd);
    return true;
}

bool RawArp::sendRequest(const UdpFrameEncoder::Ipv4& target)
{
    std::uint8_t request[kArpFrameSize];
    buildArpRequest(request, m_own, target);
    return ::send(m_socket.get(), request, sizeof request, 0) == static_cast<ssize_t>(sizeof request);
}

bool RawArp::takeAnswer(const UdpFrameEncoder::Ipv4& target, UdpFrameEncoder::Mac& mac)
{
    std::uint8_t buffer[1600];
    for (;;) {
        // Stops at EAGAIN or at any other error. Replies to earlier requests are consumed here too
        // and may answer this one.
        const ssize_t got = ::recv(m_socket.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0)
            break;
        if (isAnswer(buffer, static_cast<std::size_t>(got), target, m_own, mac))
            return true;
    }
    return fromNeighbourTable(m_nameNow, target, mac);
}

bool RawArp::ask(const AdapterAddresses& own, const QString& nameNow, const UdpFrameEncoder::Ipv4& target,
                 int waitMs, UdpFrameEncoder::Mac& mac)
{
    m_own = own;
    m_nameNow = nameNow;
    if (!m_own.hasIpv4 || !openSocket())
        return false;
    if (takeAnswer(target, mac))
        return true;
    const Clock::SteadyTime deadline =
        Clock::instance().steadyNow() + std::chrono::milliseconds(std::max(waitMs, 0));
    for (bool first = true;; first = false) {
        const Clock::SteadyTime now = Clock::instance().steadyNow();
        // The first pass sends even when the deadline is past, as waitMs 0 needs, but never within
        // kAskAgain of the last request. With waitMs 600, requests go at about 0, 250 and 500 ms,
        // the poll waits the last 100 ms, and the ask ends false at 600.
        if ((first || now < deadline) && (!m_lastAsked || now - *m_lastAsked >= kAskAgain)) {
            if (!sendRequest(target))
                return false;
            m_lastAsked = now;
        }
        if (now >= deadline)
            return false;
        // m_lastAsked is set by now, since the first pass either sent or found an earlier request.
        // Rounding up makes a remainder under 1 ms wait 1 ms instead of spinning with a 0 timeout.
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(std::min(deadline, *m_lastAsked + kAskAgain) - now);
        pollfd pfd{m_socket.get(), POLLIN, 0};
        // A timeout or an interrupted poll still goes on to drain the socket.
        if (::poll(&pfd, 1, static_cast<int>(wait.count())) < 0 && errno != EINTR)
            return false;
        if (takeAnswer(target, mac))
            return true;
    }
}
