#pragma once

#include "CaptureBackend.h"

#include <memory>

class RawNetworkHelper;

// The capture backend of the program's window, which holds no capability: it lists the
// adapters itself (that needs none) and has the network helper open one, send on it, wait for a
// controller's reply on it and ask ARP there. A batch of payloads (a whole send pass) goes to
// the helper in as few requests as its size allows, sent one after another and answered
// together. Without a helper every open fails with the reason it could not be started. Any
// thread; handles may outlive the backend.
class HelperCaptureBackend final : public CaptureBackend
{
public:
    HelperCaptureBackend(std::shared_ptr<RawNetworkHelper> helper, QString whyNoHelper = QString());
    ~HelperCaptureBackend() override;

    bool findAllDevices(QList<CaptureDeviceInfo>& devices, QString& error) override;
    // The helper opens the adapter its own way (CaptureOpenOptions' defaults), whatever `options` say.
    std::unique_ptr<CaptureHandle> open(const QString& name, const CaptureOpenOptions& options,
                                        CaptureOpenError& failure, QString& error) override;

private:
    std::shared_ptr<RawNetworkHelper> m_helper;
    QString m_whyNoHelper;
};
