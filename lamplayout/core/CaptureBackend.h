#pragma once

#include "FrameSink.h"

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

// An open adapter: sends frames and reads what arrives. Used by one thread at a time.
class CaptureHandle : public FrameSink
{
public:
    enum class ReadResult
    {
        Packet,
        Timeout,
        Error
    };
    // Reads the next packet; `data` stays valid until the next call.
    virtual ReadResult nextPacket(const std::uint8_t** data, std::size_t* capturedLength,
                                  std::size_t* wireLength) = 0;
};

struct CaptureOpenOptions
{
    int snapLength = 1000;
    bool promiscuous = true;
    int readTimeoutMs = 1;
};

enum class CaptureOpenError
{
    None,
    NoPermission,
    Failed
};

// An ARP request "who has targetIp, tell sourceIp" sent on the named adapter.
struct ArpQuery
{
    QString deviceName;
    std::array<std::uint8_t, 4> sourceIp{};
    std::array<std::uint8_t, 4> targetIp{};
    int timeoutMs = 1000;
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
    // Asks the query's target for its hardware address and waits at most the query's time-out;
    // true with the six bytes appended to `mac` when it answered. A backend without raw
    // access of its own asks nobody.
    virtual bool askArp(const ArpQuery& /*query*/, QByteArray& /*mac*/) { return false; }
};
