#include "LibpcapBackend.h"

#include "RawArp.h"
#include "RawNetworkAccess.h"

#include <net/if.h>
#include <netinet/in.h>
#include <pcap/pcap.h>
#include <sys/socket.h>

#include <cstring>

namespace {

class LibpcapHandle final : public CaptureHandle
{
public:
    explicit LibpcapHandle(pcap_t* handle) : m_handle(handle) {}
    ~LibpcapHandle() override { pcap_close(m_handle); }
    LibpcapHandle(const LibpcapHandle&) = delete;
    LibpcapHandle& operator=(const LibpcapHandle&) = delete;

    bool sendFrame(const std::uint8_t* frame, std::size_t size) override
    {
        return pcap_sendpacket(m_handle, frame, static_cast<int>(size)) == 0;
    }

    ReadResult nextPacket(const std::uint8_t** data, std::size_t* capturedLength,
                          std::size_t* wireLength) override
    {
        pcap_pkthdr* header = nullptr;
        const u_char* bytes = nullptr;
        const int rc = pcap_next_ex(m_handle, &header, &bytes);
        if (rc < 0)
            return ReadResult::Error;
        if (rc == 0)
            return ReadResult::Timeout;
        *data = bytes;
        *capturedLength = header->caplen;
        *wireLength = header->len;
        return ReadResult::Packet;
    }

private:
    pcap_t* m_handle;
};

} // namespace

bool LibpcapBackend::findAllDevices(QList<CaptureDeviceInfo>& devices, QString& error)
{
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    pcap_if_t* all = nullptr;
    if (pcap_findalldevs(&all, errbuf) == -1) {
        error = QString::fromLocal8Bit(errbuf);
        return false;
    }
    for (pcap_if_t* dev = all; dev; dev = dev->next) {
        CaptureDeviceInfo info;
        info.name = QString::fromLocal8Bit(dev->name);
        info.description = dev->description ? QString::fromLocal8Bit(dev->description) : QString();
        info.loopback = (dev->flags & PCAP_IF_LOOPBACK) != 0;
        for (pcap_addr_t* a = dev->addresses; a; a = a->next) {
            if (!a->addr)
                continue;
            CaptureDeviceInfo::Address address;
            address.family = a->addr->sa_family;
            if (address.family == AF_INET) {
                const auto* in = reinterpret_cast<const sockaddr_in*>(a->addr);
                std::memcpy(address.ipv4.data(), &in->sin_addr, 4);
            }
            info.addresses.append(address);
        }
        devices.append(info);
    }
    pcap_freealldevs(all);
    return true;
}

std::unique_ptr<CaptureHandle> LibpcapBackend::open(const QString& name, const CaptureOpenOptions& options,
                                                    CaptureOpenError& failure, QString& error)
{
    failure = CaptureOpenError::None;
    if (!RawNetworkAccess::available()) {
        failure = CaptureOpenError::NoPermission;
        error = RawNetworkAccess::missingRightsText();
        return nullptr;
    }
    // Only a network interface: not one of the capture library's other sources (the bus
    // monitors, remote capture), which no lamp controller is reached through.
    const QByteArray device = name.toLocal8Bit();
    if (if_nametoindex(device.constData()) == 0) {
        failure = CaptureOpenError::Failed;
        error = QStringLiteral("%1 is not a network adapter of this machine").arg(name);
        return nullptr;
    }
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    pcap_t* handle = pcap_create(device.constData(), errbuf);
    if (!handle) {
        failure = CaptureOpenError::Failed;
        error = QString::fromLocal8Bit(errbuf);
        return nullptr;
    }
    pcap_set_snaplen(handle, options.snapLength);
    pcap_set_promisc(handle, options.promiscuous ? 1 : 0);
    pcap_set_timeout(handle, options.readTimeoutMs);
    const int rc = pcap_activate(handle);
    if (rc < 0) {
        failure = rc == PCAP_ERROR_PERM_DENIED ? CaptureOpenError::NoPermission : CaptureOpenError::Failed;
        error = rc == PCAP_ERROR_PERM_DENIED ? RawNetworkAccess::missingRightsText()
                                             : QString::fromLocal8Bit(pcap_geterr(handle));
        pcap_close(handle);
        return nullptr;
    }
    // Only replies are read back; not copying our own frames into the ring saves work per send.
    pcap_setdirection(handle, PCAP_D_IN);
    return std::make_unique<LibpcapHandle>(handle);
}

bool LibpcapBackend::askArp(const ArpQuery& query, QByteArray& mac)
{
    return RawArp::ask(query, mac);
}
