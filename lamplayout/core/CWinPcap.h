#pragma once

#include "CaptureBackend.h"
#include "PayloadBatch.h"
#include "PcapDevice.h"
#include "UdpFrameEncoder.h"

#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The raw frame output: the list of usable adapters, one open adapter, and the
// Ethernet/IPv4/UDP wrapper every controller command travels in.
// listDevices() and open() belong to the GUI thread; sendFrame(), sendPayloads(), probe(),
// askArp() and the address accessors may be called from any thread and are serialised by one
// lock.
class CWinPcap
{
public:
    // Reports a failure to the operator: title, fixed text, and a plain-words detail (may be empty).
    using Notifier = std::function<void(const QString& title, const QString& text, const QString& detail)>;

    // Uses libpcap unless a backend is given.
    explicit CWinPcap(std::unique_ptr<CaptureBackend> backend = nullptr);
    virtual ~CWinPcap();
    CWinPcap(const CWinPcap&) = delete;
    CWinPcap& operator=(const CWinPcap&) = delete;

    void setNotifier(Notifier notifier);

    // Appends the usable adapters to the device list; 1 on success, 0 on failure.
    int listDevices();
    const std::vector<PcapDevice>& devices() const { return m_devices; }

    // True for an adapter the device list keeps: none of the capture library's pseudo-devices,
    // the loopback, or an adapter whose description names a kind that reaches no controller.
    static bool isUsable(const CaptureDeviceInfo& info);

    // Opens the named adapter (snapshot 1000, 1 ms read time-out, not promiscuous); 1 on success.
    // The adapter opened before is let go.
    int open(const QString& name);
    bool isOpen() const { return m_open.load(); }

    // Wraps `length` payload bytes and sends the frame; 1 sent, 0 not sent.
    int sendFrame(const std::uint8_t* payload, std::size_t length);
    // Wraps and sends every payload of `batch`, in order, handed to the adapter at once;
    // returns how many went out.
    std::size_t sendPayloads(const PayloadBatch& batch);
    // Sends the device probe and waits up to `timeoutMs` for a controller's reply: 0 when one
    // came (its first 20 bytes in `out`), else 1.
    int probe(std::uint8_t* out, int timeoutMs);

    // Asks ARP on the open adapter, which must be the query's (any other is not asked).
    bool askArp(const ArpQuery& query, QByteArray& mac);

    std::uint16_t udpChecksum(const std::uint8_t* payload, std::size_t length) const;
    static QString formatIPv4(const std::uint8_t* address);

    UdpFrameEncoder::Addresses addresses() const;
    void setSourceMac(const UdpFrameEncoder::Mac& mac);
    void setDestinationMac(const UdpFrameEncoder::Mac& mac);
    void setSourceIp(const UdpFrameEncoder::Ipv4& ip);

    std::uint64_t sentFrames() const { return m_sent.load(); }
    std::uint64_t failedFrames() const { return m_failed.load(); }

private:
    void notify(const QString& text, const QString& detail) const;

    std::unique_ptr<CaptureBackend> m_backend;
    Notifier m_notifier;
    std::vector<PcapDevice> m_devices;

    mutable std::mutex m_lock; // guards everything below but the counters and the open flag
    std::unique_ptr<CaptureHandle> m_handle;
    QString m_openName; // the adapter of m_handle
    std::atomic<int> m_open{0};
    PayloadBatch m_single; // the batch of sendFrame(), reused
    UdpFrameEncoder::Addresses m_addresses;

    std::atomic<std::uint64_t> m_sent{0};
    std::atomic<std::uint64_t> m_failed{0};
};
