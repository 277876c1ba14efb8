#include "CWinPcap.h"

#include "LibpcapBackend.h"
#include "PelmarkLog.h"

#include "Clock.h"

#include <cstring>

namespace {

const char* const kTitle = "提示";

// Adapters that are never a lamp controller's network.
bool excludedByDescription(const QString& description)
{
    static const char* const words[] = {"Bluetooth", "Virtual", "Miniport"};
    for (const char* word : words) {
        if (description.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Linux capture pseudo-devices: loopback, the "any" device and the bus and netfilter monitors.
bool isPseudoDevice(const CaptureDeviceInfo& info)
{
    if (info.loopback || info.name == QLatin1String("any"))
        return true;
    static const char* const prefixes[] = {"bluetooth", "usbmon", "nflog", "nfqueue", "dbus", "nlmon"};
    for (const char* prefix : prefixes) {
        if (info.name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

} // namespace

CWinPcap::CWinPcap(std::unique_ptr<CaptureBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_unique<LibpcapBackend>())
{
}

CWinPcap::~CWinPcap() = default;

void CWinPcap::setNotifier(Notifier notifier)
{
    m_notifier = std::move(notifier);
}

void CWinPcap::notify(const QString& text, const QString& detail) const
{
    qCDebug(lcPelmarkOutput) << text << detail;
    if (m_notifier)
        m_notifier(QString::fromUtf8(kTitle), text, detail);
}

int CWinPcap::listDevices()
{
    QList<CaptureDeviceInfo> found;
    QString error;
    // An empty list counts as a failure too: the operator must hear that no adapter is usable.
    if (!m_backend->findAllDevices(found, error) || found.isEmpty()) {
        notify(QStringLiteral("读取网卡出错!"), error);
        return 0;
    }
    for (const CaptureDeviceInfo& info : found) {
        if (excludedByDescription(info.description) || isPseudoDevice(info))
            continue;
        PcapDevice device{info.description, info.name, QString()};
        for (const CaptureDeviceInfo::Address& address : info.addresses) {
            if (address.family == 2) {
                device.ipv4 = formatIPv4(address.ipv4.data());
                break;
            }
            qCDebug(lcPelmarkOutput, "\tAddress Family Name: Unknown");
        }
        m_devices.push_back(device);
    }
    return 1;
}

int CWinPcap::open(const QString& name)
{
    if (name.isEmpty())
        return 0;
    CaptureOpenError failure = CaptureOpenError::None;
    QString error;
    std::unique_ptr<CaptureHandle> handle = m_backend->open(name, CaptureOpenOptions{}, failure, error);
    if (!handle) {
        m_open = 0;
        // Told outside the lock: the message box waits for the operator.
        notify(QStringLiteral("打开网卡出错!"), error);
        return 0;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_handle = std::move(handle);
    m_open = 1;
    return 1;
}

int CWinPcap::sendFrame(const std::uint8_t* payload, std::size_t length)
{
    if (!m_open.load())
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_handle)
        return 0;
    const std::size_t size = UdpFrameEncoder::encode(m_addresses, payload, length, m_frame.data());
    if (size == 0) {
        ++m_failed;
        qCWarning(lcPelmarkOutput) << "frame payload too long:" << length << "bytes, at most"
                                   << UdpFrameEncoder::kMaxPayload;
        return 0;
    }
    if (!m_handle->sendFrame(m_frame.data(), size)) {
        ++m_failed;
        return 0;
    }
    ++m_sent;
    return 1;
}

int CWinPcap::waitReply(std::uint8_t* out, int timeoutMs)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_handle)
        return 1;
    const Clock::SteadyTime start = Clock::instance().steadyNow();
    const auto limit = std::chrono::milliseconds(timeoutMs);
    bool lateReadSeen = false;
    for (;;) {
        const std::uint8_t* data = nullptr;
        std::size_t captured = 0;
        std::size_t wire = 0;
        const CaptureHandle::ReadResult result = m_handle->nextPacket(&data, &captured, &wire);
        if (result == CaptureHandle::ReadResult::Error)
            return 1;
        // The first read after the time-out is still examined; the next one ends the wait.
        if (Clock::instance().steadyNow() - start > limit) {
            if (lateReadSeen)
                return 1;
            lateReadSeen = true;
        }
        if (result == CaptureHandle::ReadResult::Packet && isReply(data, captured, wire)) {
            std::memcpy(out, data, 20);
            return 0;
        }
    }
}

bool CWinPcap::isReply(const std::uint8_t* data, std::size_t captured, std::size_t wire)
{
    static const std::uint8_t marker[5] = {0xaa, 0xbb, 0x0f, 0x0e, 0xe2};
    return wire >= 75 && wire <= 90 && captured >= 20 && std::memcmp(data, marker, sizeof marker) == 0;
}

bool CWinPcap::askArp(const ArpQuery& query, QByteArray& mac)
{
    return m_backend->askArp(query, mac);
}

std::uint16_t CWinPcap::udpChecksum(const std::uint8_t* payload, std::size_t length) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return UdpFrameEncoder::udpChecksum(m_addresses, payload, length);
}

QString CWinPcap::formatIPv4(const std::uint8_t* address)
{
    return QStringLiteral("%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]);
}

UdpFrameEncoder::Addresses CWinPcap::addresses() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_addresses;
}

void CWinPcap::setSourceMac(const UdpFrameEncoder::Mac& mac)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_addresses.sourceMac = mac;
}

void CWinPcap::setDestinationMac(const UdpFrameEncoder::Mac& mac)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_addresses.destinationMac = mac;
}

void CWinPcap::setSourceIp(const UdpFrameEncoder::Ipv4& ip)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_addresses.sourceIp = ip;
}
