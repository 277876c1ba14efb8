#pragma once

#include "PayloadEntries.h"
#include "UdpFrameEncoder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

// One adapter as the capture library lists it, before any filtering.
struct CaptureDeviceInfo
{
    struct Address
    {
        int family = 0;                     // AF_INET is 2
        std::array<std::uint8_t, 4> ipv4{}; // memory order; only for AF_INET
    };
    QString name;
    QString description;
    bool loopback = false;
    QList<Address> addresses;
};

// The addresses an adapter has of its own: the source of every frame the network helper sends
// on it.
struct AdapterAddresses
{
    UdpFrameEncoder::Mac mac{};
    // The sender's first source address stands in while the adapter has no IPv4 address.
    UdpFrameEncoder::Ipv4 ipv4{{192, 168, 31, 2}};
    bool hasIpv4 = false;
};

// The adapter an open handle is bound to, as it is now: its index stays while it is open, while its
// name may change (an administrator renames it, and another adapter may then take the old name).
struct BoundAdapter
{
    int index = 0; // 0 where this process does not hold the adapter itself
    QString name;
};

// An open adapter: sends the program's frames, waits for a controller's reply and asks ARP.
// Used by one thread at a time.
class CaptureHandle
{
public:
    virtual ~CaptureHandle() = default;

    // The adapter's own addresses as they are now: they may change while it is open (DHCP, an
    // administrator), and frames and ARP follow them.
    virtual AdapterAddresses ownAddresses() = 0;
    // The adapter the handle is bound to, as ownAddresses() last read it.
    virtual BoundAdapter boundAdapter() = 0;
    // Wraps each of `payloads` for `addresses` (UdpFrameEncoder) and sends it, in order; a
    // frame that fails does not stop the rest. Returns how many went out. An adapter that the
    // network helper holds is sent from with its own addresses, whatever `addresses` gives as
    // the source.
    virtual std::size_t sendPayloads(const UdpFrameEncoder::Addresses& addresses,
                                     const PayloadEntries& payloads) = 0;
    // Sends the device probe (OnlineFrames::probe) wrapped for `addresses` as sendPayloads()
    // does, and waits up to `timeoutMs` for a controller's reply: 0 when one came (its first 20
    // bytes copied to `out`), else 1. A reply is let in from before the probe goes; the wait ends
    // at its time whatever comes or does not come, and leaves the adapter as it was.
    virtual int probe(const UdpFrameEncoder::Addresses& addresses, std::uint8_t* out, int timeoutMs) = 0;
    // Asks ARP who has `target`, from the adapter's own addresses as they are now. Waits up to `waitMs` for
    // the answer; with 0 it does not wait, but answers from what came in since it last asked. True with the
    // answer in `mac`.
    virtual bool askArp(const UdpFrameEncoder::Ipv4& target, int waitMs, UdpFrameEncoder::Mac& mac) = 0;
};

// How an adapter is opened: never promiscuous (a controller's reply is let in while a probe
// waits for it, see LibpcapBackend).
struct CaptureOpenOptions
{
    int snapLength = 1000;
    bool promiscuous = false;
    int readTimeoutMs = 1;
};

enum class CaptureOpenError
{
    None,
    NoPermission,
    Failed
};

// An ARP request "who has targetIp" on the named adapter, asked from the adapter's own address.
struct ArpQuery
{
    QString deviceName;
    std::array<std::uint8_t, 4> targetIp{};
    int timeoutMs = 1000; // 0: ask without waiting
};

// The capture library behind a seam, so tests can list and open made-up adapters.
class CaptureBackend
{
public:
    virtual ~CaptureBackend() = default;
    // False (with a reason) when the adapters cannot be listed.
    virtual bool findAllDevices(QList<CaptureDeviceInfo>& devices, QString& error) = 0;
    // Null (with the kind of failure and a reason) when the adapter cannot be opened.
    virtual std::unique_ptr<CaptureHandle> open(const QString& name, const CaptureOpenOptions& options,
                                                CaptureOpenError& failure, QString& error) = 0;
};
