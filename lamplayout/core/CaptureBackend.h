#pragma once

#include "FrameSink.h"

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
