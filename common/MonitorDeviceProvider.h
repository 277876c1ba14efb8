#pragma once

#include "DeviceProvider.h"

// Capture devices as GStreamer's device monitor sees them (video and audio sources),
// ordered by friendly name and then by the device's own name.
class MonitorDeviceProvider final : public DeviceProvider
{
public:
    bool available() const override;
    std::vector<Device> devices(DeviceCategory category) const override;
};
