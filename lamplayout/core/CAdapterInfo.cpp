#include "CAdapterInfo.h"

#include "Clock.h"
#include "PelmarkLog.h"

#include <QFile>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// Owns a socket descriptor.
class SocketFd
{
public:
    explicit SocketFd(int fd) : m_fd(fd) {}
    ~SocketFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketFd(const SocketFd&) = delete;
    SocketFd& operator=(const SocketFd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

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

QByteArray readNeighbourTable()
{
    QFile file(QStringLiteral("/proc/net/arp"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

CAdapterInfo::~CAdapterInfo()
{
    if (m_loaded)
        qCDebug(lcPelmarkOutput, "Free adapterinfo!");
}

int CAdapterInfo::loadAdapters()
{
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) {
        qCDebug(lcPelmarkOutput, "init adapterinfo Fail!");
        return 0;
    }
    m_adapters.clear();
    for (ifaddrs* a = all; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        const int length = ll->sll_halen <= sizeof ll->sll_addr ? ll->sll_halen : 0;
        m_adapters.append({QString::fromLocal8Bit(a->ifa_name),
                           QByteArray(reinterpret_cast<const char*>(ll->sll_addr), length)});
    }
    freeifaddrs(all);
    m_loaded = true;
    qCDebug(lcPelmarkOutput, "init adapterinfo finish!");
    return 1;
}

int CAdapterInfo::findMac(const QString& deviceName, QByteArray& out)
{
    if (deviceName.isEmpty())
        return 0;
    if (!loadAdapters())
        return 0;
    for (const Adapter& adapter : m_adapters) {
        if (adapter.name == deviceName && adapter.mac.size() >= 6) {
            out.append(adapter.mac.left(6));
            return 1;
        }
    }
    return 0;
}

QByteArray CAdapterInfo::neighbourMac(const QByteArray& procNetArp, const QString& ip,
                                      const QString& deviceName)
{
    // Columns: IP address, HW type, Flags, HW address, Mask, Device; flag 0x2 marks a complete entry.
    const QList<QByteArray> lines = procNetArp.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cols = lines.at(i).simplified().split(' ');
        if (cols.size() < 6 || QString::fromLatin1(cols.at(0)) != ip ||
            QString::fromLatin1(cols.at(5)) != deviceName)
            continue;
        bool ok = false;
        const int flags = cols.at(2).toInt(&ok, 16);
        if (!ok || (flags & 0x2) == 0)
            continue;
        const QByteArray mac = QByteArray::fromHex(QByteArray(cols.at(3)).replace(':', ""));
        if (mac.size() == 6)
            return mac;
    }
    return QByteArray();
}

bool CAdapterInfo::arpGatewayMac(const QString& deviceName, const std::array<std::uint8_t, 4>& sourceIp,
                                 const std::array<std::uint8_t, 3>& octets, QByteArray& out, int timeoutMs)
{
    const std::uint8_t target[4] = {octets[0], octets[1], octets[2], 1};
    const QString targetText = QStringLiteral("%1.%2.%3.1").arg(octets[0]).arg(octets[1]).arg(octets[2]);

    QByteArray known = neighbourMac(readNeighbourTable(), targetText, deviceName);
    if (!known.isEmpty()) {
        out.append(known);
        return true;
    }

    QByteArray ourMac;
    const unsigned ifindex = if_nametoindex(deviceName.toLocal8Bit().constData());
    if (ifindex == 0 || !findMac(deviceName, ourMac))
        return false;
    SocketFd fd(::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ARP)));
    if (fd.get() < 0)
        return false;
    sockaddr_ll bindAddr{};
    bindAddr.sll_family = AF_PACKET;
    bindAddr.sll_protocol = htons(ETH_P_ARP);
    bindAddr.sll_ifindex = static_cast<int>(ifindex);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&bindAddr), sizeof bindAddr) != 0)
        return false;

    std::uint8_t request[kArpFrameSize];
    buildArpRequest(request, ourMac, sourceIp.data(), target);
    const Clock::SteadyTime deadline = Clock::instance().steadyNow() + std::chrono::milliseconds(timeoutMs);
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
        const QByteArray mac = arpReplySender(buffer, static_cast<std::size_t>(got), target);
        if (!mac.isEmpty()) {
            out.append(mac);
            return true;
        }
        known = neighbourMac(readNeighbourTable(), targetText, deviceName);
        if (!known.isEmpty()) {
            out.append(known);
            return true;
        }
    }
}
