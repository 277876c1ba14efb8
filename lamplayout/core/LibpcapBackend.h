#pragma once

#include "CaptureBackend.h"

// The capture backend on libpcap. Opening needs raw network access (cap_net_raw, or root);
// without it open() fails with CaptureOpenError::NoPermission and no handle is made.
class LibpcapBackend final : public CaptureBackend
{
public:
    bool findAllDevices(QList<CaptureDeviceInfo>& devices, QString& error) override;
    std::unique_ptr<CaptureHandle> open(const QString& name, const CaptureOpenOptions& options,
                                        CaptureOpenError& failure, QString& error) override;
};
