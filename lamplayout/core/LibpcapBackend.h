#pragma once

#include "CaptureBackend.h"

// The capture backend on libpcap. Opening an adapter and asking ARP need raw network access
// (cap_net_raw): in the program only its network helper process has it. Without it open()
// fails with CaptureOpenError::NoPermission and no handle is made. Listing needs nothing.
class LibpcapBackend final : public CaptureBackend
{
public:
    bool findAllDevices(QList<CaptureDeviceInfo>& devices, QString& error) override;
    std::unique_ptr<CaptureHandle> open(const QString& name, const CaptureOpenOptions& options,
                                        CaptureOpenError& failure, QString& error) override;
    bool askArp(const ArpQuery& query, QByteArray& mac) override;
};
