#pragma once

#include "CaptureBackend.h"

#include <memory>

class RawNetworkHelper;

// The capture backend of the program's window, which holds no capability: it lists the
// adapters itself (that needs none) and has the network helper open them, send on them, read
// controller replies from them and ask ARP. Without a helper every open fails with the reason
// it could not be started. Any thread; handles may outlive the backend.
class HelperCaptureBackend final : public CaptureBackend
{
public:
    HelperCaptureBackend(std::shared_ptr<RawNetworkHelper> helper, QString whyNoHelper = QString());
    ~HelperCaptureBackend() override;

    bool findAllDevices(QList<CaptureDeviceInfo>& devices, QString& error) override;
    std::unique_ptr<CaptureHandle> open(const QString& name, const CaptureOpenOptions& options,
                                        CaptureOpenError& failure, QString& error) override;
    bool askArp(const ArpQuery& query, QByteArray& mac) override;

private:
    std::shared_ptr<RawNetworkHelper> m_helper;
    QString m_whyNoHelper;
};
