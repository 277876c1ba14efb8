#include "LibpcapBackend.h"

#include "AdapterByIndex.h"
#include "FrameCaptureHandle.h"
#include "RawArp.h"
#include "RawNetworkAccess.h"

#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pcap/pcap.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// What a controller's reply looks like on the wire (FrameCaptureHandle::isReply): the capture
// filter lets nothing else in.
const char* const kReplyFilter = "len >= 75 and len <= 90 and ether[0:4] == 0xaabb0f0e and ether[4] == 0xe2";

// Lets every frame in while it lives, whoever it is addressed to.
class PromiscuousWhile
{
public:
    PromiscuousWhile(int socket, int ifindex) : m_socket(socket), m_request{ifindex, PACKET_MR_PROMISC, 0, {}}
    {
        m_on = ::setsockopt(m_socket, SOL_PACKET, PACKET_ADD_MEMBERSHIP, &m_request, sizeof m_request) == 0;
    }
    ~PromiscuousWhile()
    {
        if (m_on)
            ::setsockopt(m_socket, SOL_PACKET, PACKET_DROP_MEMBERSHIP, &m_request, sizeof m_request);
    }
    PromiscuousWhile(const PromiscuousWhile&) = delete;
    PromiscuousWhile& operator=(const PromiscuousWhile&) = delete;

private:
    int m_socket;
    packet_mreq m_request;
    bool m_on = false;
};

// Reads return at once while it lives. The descriptor is non-blocking meanwhile, so it is kept
// to the reads: a send pass waits for room in the socket's buffer rather than failing.
class NonBlockingWhile
{
public:
    explicit NonBlockingWhile(pcap_t* handle) : m_handle(handle)
    {
        char error[PCAP_ERRBUF_SIZE] = {};
        m_on = pcap_setnonblock(m_handle, 1, error) == 0;
    }
    ~NonBlockingWhile()
    {
        char error[PCAP_ERRBUF_SIZE] = {};
        if (m_on)
            pcap_setnonblock(m_handle, 0, error);
    }
    NonBlockingWhile(const NonBlockingWhile&) = delete;
    NonBlockingWhile& operator=(const NonBlockingWhile&) = delete;
    explicit operator bool() const { return m_on; }

private:
    pcap_t* m_handle;
    bool m_on = false;
};

// The index of the adapter a capture is bound to: the one its frames go out on and come in from.
int boundIndex(pcap_t* handle)
{
    sockaddr_ll bound{};
    socklen_t size = sizeof bound;
    if (::getsockname(pcap_fileno(handle), reinterpret_cast<sockaddr*>(&bound), &size) != 0 ||
        bound.sll_family != AF_PACKET)
        return 0;
    return bound.sll_ifindex;
}

class LibpcapHandle final : public FrameCaptureHandle
{
public:
    // `adapter` is the one `handle` is bound to, read.
    LibpcapHandle(pcap_t* handle, AdapterByIndex adapter)
        : m_handle(handle), m_adapter(std::move(adapter)), m_arp(m_adapter.index())
    {
    }
    ~LibpcapHandle() override { pcap_close(m_handle); }
    LibpcapHandle(const LibpcapHandle&) = delete;
    LibpcapHandle& operator=(const LibpcapHandle&) = delete;

    // Of the adapter the capture is bound to, whatever it is called now, as it is now: read again
    // when the kernel told of a change of it. The last read stands while it cannot be read (it is
    // going).
    AdapterAddresses ownAddresses() override
    {
        m_adapter.follow();
        return m_adapter.addresses();
    }

    BoundAdapter boundAdapter() override { return {m_adapter.index(), m_adapter.name()}; }

    // Tried once more, as a pass's frames are (sendPayloads).
    bool sendFrame(const std::uint8_t* frame, std::size_t size) override
    {
        return pcap_sendpacket(m_handle, frame, static_cast<int>(size)) == 0 ||
               pcap_sendpacket(m_handle, frame, static_cast<int>(size)) == 0;
    }

    // Reads without blocking and waits for more on the capture's descriptor: a blocking read
    // of this libpcap waits for as long as nothing passes the filter, whatever its time-out.
    ReadResult nextPacket(int waitMs, const std::uint8_t** data, std::size_t* capturedLength,
                          std::size_t* wireLength) override
    {
        const NonBlockingWhile readsReturn(m_handle);
        if (!readsReturn)
            return ReadResult::Error;
        pcap_pkthdr* header = nullptr;
        const u_char* bytes = nullptr;
        int rc = pcap_next_ex(m_handle, &header, &bytes);
        if (rc == 0 && waitMs > 0) {
            pollfd ready{pcap_get_selectable_fd(m_handle), POLLIN, 0};
            if (::poll(&ready, 1, waitMs) < 0 && errno != EINTR)
                return ReadResult::Error;
            rc = pcap_next_ex(m_handle, &header, &bytes);
        }
        if (rc < 0)
            return ReadResult::Error;
        if (rc == 0)
            return ReadResult::Timeout;
        *data = bytes;
        *capturedLength = header->caplen;
        *wireLength = header->len;
        return ReadResult::Packet;
    }

    // The frames of a batch go to the kernel in one call, not one call a frame.
    std::size_t sendPayloads(const UdpFrameEncoder::Addresses& addresses,
                             const PayloadEntries& payloads) override
    {
        m_frames.resize(payloads.size() + payloads.count() * UdpFrameEncoder::kHeaderSize);
        m_messages.assign(payloads.count(), mmsghdr{});
        m_pieces.resize(payloads.count());
        std::size_t at = 0;
        std::size_t count = 0;
        payloads.forEach([&](const std::uint8_t* payload, std::size_t length) {
            const std::size_t size =
                UdpFrameEncoder::encode(addresses, payload, length, m_frames.data() + at);
            m_pieces[count] = iovec{m_frames.data() + at, size};
            m_messages[count].msg_hdr.msg_iov = &m_pieces[count];
            m_messages[count].msg_hdr.msg_iovlen = 1;
            at += size;
            ++count;
        });
        std::size_t sent = 0;
        bool triedAgain = false;
        for (std::size_t next = 0; next < count;) {
            const unsigned chunk = unsigned(std::min<std::size_t>(count - next, UIO_MAXIOV));
            const int done = ::sendmmsg(pcap_fileno(m_handle), m_messages.data() + next, chunk, 0);
            if (done < 0 && errno == EINTR)
                continue;
            // An error the socket kept for its next call (the adapter went down since the last
            // pass, and up again) fails that call, not the frame: a frame is tried once more.
            if (done < 0 && !std::exchange(triedAgain, true))
                continue;
            // A frame the kernel refused is skipped; the rest still go.
            next += done > 0 ? std::size_t(done) : 1;
            sent += done > 0 ? std::size_t(done) : 0;
        }
        return sent;
    }

    int probe(const UdpFrameEncoder::Addresses& addresses, std::uint8_t* out, int timeoutMs) override
    {
        // Let in before the probe goes: a controller may answer at once.
        const PromiscuousWhile replyLetIn(pcap_fileno(m_handle), m_adapter.index());
        return FrameCaptureHandle::probe(addresses, out, timeoutMs);
    }

    bool askArp(const UdpFrameEncoder::Ipv4& target, int waitMs, UdpFrameEncoder::Mac& mac) override
    {
        const AdapterAddresses own = ownAddresses();
        return m_arp.ask(own, m_adapter.name(), target, waitMs, mac);
    }

private:
    pcap_t* m_handle;
    AdapterByIndex m_adapter;
    RawArp m_arp;
    // The frames of the batch being sent, one after another, and what hands them to sendmmsg.
    std::vector<std::uint8_t> m_frames;
    std::vector<mmsghdr> m_messages;
    std::vector<iovec> m_pieces;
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
    failure = CaptureOpenError::Failed;
    if (!RawNetworkAccess::available()) {
        failure = CaptureOpenError::NoPermission;
        error = RawNetworkAccess::missingRightsText();
        return nullptr;
    }
    // Only a network interface: not one of the capture library's other sources (the bus
    // monitors, remote capture), which no lamp controller is reached through.
    const QByteArray device = name.toLocal8Bit();
    const int ifindex = static_cast<int>(if_nametoindex(device.constData()));
    if (ifindex == 0) {
        error = QStringLiteral("%1 is not a network adapter of this machine").arg(name);
        return nullptr;
    }
    // Followed from before it is read, so that no change after the read goes unseen.
    AdapterByIndex adapter(ifindex);
    if (!adapter.read(error))
        return nullptr;
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    // Closed here unless it is handed to the handle.
    std::unique_ptr<pcap_t, decltype(&pcap_close)> pcap(pcap_create(device.constData(), errbuf), &pcap_close);
    if (!pcap) {
        error = QString::fromLocal8Bit(errbuf);
        return nullptr;
    }
    pcap_set_snaplen(pcap.get(), options.snapLength);
    pcap_set_promisc(pcap.get(), options.promiscuous ? 1 : 0);
    pcap_set_timeout(pcap.get(), options.readTimeoutMs);
    const int rc = pcap_activate(pcap.get());
    if (rc < 0) {
        failure = rc == PCAP_ERROR_PERM_DENIED ? CaptureOpenError::NoPermission : CaptureOpenError::Failed;
        error = rc == PCAP_ERROR_PERM_DENIED ? RawNetworkAccess::missingRightsText()
                                             : QString::fromLocal8Bit(pcap_geterr(pcap.get()));
        return nullptr;
    }
    if (pcap_datalink(pcap.get()) != DLT_EN10MB) {
        error = QStringLiteral("%1 is not an Ethernet adapter").arg(name);
        return nullptr;
    }
    // The capture took the adapter by its name: it must be the one checked above, not another
    // that took the name meanwhile.
    if (boundIndex(pcap.get()) != ifindex) {
        error = QStringLiteral("%1 was renamed while it was opened").arg(name);
        return nullptr;
    }
    bpf_program filter{};
    if (pcap_compile(pcap.get(), &filter, kReplyFilter, 1, PCAP_NETMASK_UNKNOWN) != 0) {
        error = QString::fromLocal8Bit(pcap_geterr(pcap.get()));
        return nullptr;
    }
    const bool filtered = pcap_setfilter(pcap.get(), &filter) == 0;
    pcap_freecode(&filter);
    if (!filtered) {
        error = QString::fromLocal8Bit(pcap_geterr(pcap.get()));
        return nullptr;
    }
    // Only replies are read back; not copying our own frames into the ring saves work per send.
    pcap_setdirection(pcap.get(), PCAP_D_IN);
    failure = CaptureOpenError::None;
    return std::make_unique<LibpcapHandle>(pcap.release(), std::move(adapter));
}
