/*
 * Drives raw frame output through a capture backend. listDevices keeps the devices not excluded by
 * description words or pseudo-device names, with each one's name, description and first IPv4
 * address. open swaps in a new handle, and the send paths wrap payloads with the shared address
 * set and count successes and failures. m_lock guards the handle, its name, the reused
 * single-payload batch and the addresses; m_open is atomic so sends can bail out without the lock.
 * The notifier is called outside the lock.
 */
#include "CWinPcap.h"

#include "LibpcapBackend.h"
#include "PelmarkLog.h"

#include <algorithm>

namespace {

// Title passed to the notifier with every failure message.
const char* const kTitle = "提示";

// Adapters that are never a lamp controller's network.
bool excludedByDescription(const QString& description)
{
    static const char* const words[] = {"Bluetooth", "Virtual", "Miniport"};
    for (const char* word : words) {
        // Matches anywhere in the description, ignoring case.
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
        // Case-sensitive prefix test: "usbmon1" is dropped, "eth0" kept.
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
    // Without a notifier, a failure is only logged.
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
        if (!isUsable(info))
            continue;
        PcapDevice device{info.description, info.name, QString()};
        for (const CaptureDeviceInfo::Address& address : info.addresses) {
            // Only the first address of family 2 is kept; any address before it is logged as
            // unknown.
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

bool CWinPcap::isUsable(const CaptureDeviceInfo& info)
{
    return !excludedByDescription(info.description) && !isPseudoDevice(info);
}

int CWinPcap::open(const QString& name)
{
    if (name.isEmpty())
        return 0;
    {
        // One adapter at a time: the one open before goes first.
        std::lock_guard<std::mutex> guard(m_lock);
        // Cleared first so that another thread's send sees nothing open rather than the old
        // adapter; if the new open fails, nothing stays open.
        m_open = 0;
        m_handle.reset();
        m_openName.clear();
    }
    CaptureOpenError failure = CaptureOpenError::None;
    QString error;
    std::unique_ptr<CaptureHandle> handle = m_backend->open(name, CaptureOpenOptions{}, failure, error);
    if (!handle) {
        // Told outside the lock: the message box waits for the operator.
        notify(QStringLiteral("打开网卡出错!"), error);
        return 0;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // Handle, name and flag are set together under the lock, so askArp's name check always matches
    // the handle.
    m_handle = std::move(handle);
    m_openName = name;
    m_open = 1;
    return 1;
}

int CWinPcap::sendFrame(const std::uint8_t* payload, std::size_t length)
{
    // The atomic lets a send return early without taking the lock; the handle is checked again
    // under the lock because open() may have reset it in between.
    if (!m_open.load())
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_handle)
        return 0;
    // m_single is shared by every sendFrame call, which is why it is refilled and sent only while
    // the lock is held.
    m_single.clear();
    // A payload the batch refuses, outside 1 to kMaxPayload bytes as the log says, counts as
    // failed and is not sent.
    if (!m_single.append(payload, length)) {
        ++m_failed;
        qCWarning(lcPelmarkOutput) << "a frame payload of" << length
                                   << "bytes is not sent: a frame carries 1 to"
                                   << UdpFrameEncoder::kMaxPayload;
        return 0;
    }
    // A one-entry batch, so success means exactly one payload went out.
    const bool sent = m_handle->sendPayloads(m_addresses, m_single.entries()) == 1;
    ++(sent ? m_sent : m_failed);
    return sent ? 1 : 0;
}

std::size_t CWinPcap::sendPayloads(const PayloadBatch& batch)
{
    if (!m_open.load() || batch.isEmpty())
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_handle)
        return 0;
    const std::size_t sent = m_handle->sendPayloads(m_addresses, batch.entries());
    m_sent += sent;
    // The min keeps the unsigned difference from wrapping if the backend reports more than were
    // given; 5 payloads with 3 sent add 2 failures.
    m_failed += batch.count() - std::min(sent, batch.count());
    return sent;
}

int CWinPcap::probe(std::uint8_t* out, int timeoutMs)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Without a handle the result is 1, the same as no reply.
    return m_handle ? m_handle->probe(m_addresses, out, timeoutMs) : 1;
}

bool CWinPcap::askArp(const ArpQuery& query, QByteArray& mac)
{
    std::lock_guard<std::mutex> guard(m_lock);
    UdpFrameEncoder::Mac answer{};
    // ARP goes out on the open adapter only, so a query naming any other adapter is refused.
    if (!m_handle || query.deviceName != m_openName ||
        !m_handle->askArp(query.targetIp, query.timeoutMs, answer))
        return false;
    // Appends the six answer bytes to `mac`.
    mac.append(reinterpret_cast<const char*>(answer.data()), int(answer.size()));
    return true;
}

std::uint16_t CWinPcap::udpChecksum(const std::uint8_t* payload, std::size_t length) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Uses the current addresses, so the result changes after a setter call.
    return UdpFrameEncoder::udpChecksum(m_addresses, payload, length);
}

QString CWinPcap::formatIPv4(const std::uint8_t* address)
{
    return QStringLiteral("%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]);
}

UdpFrameEncoder::Addresses CWinPcap::addresses() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy taken under the lock, so the caller gets one consistent set.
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
