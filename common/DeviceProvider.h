#pragma once

#include "CaptureDeviceNode.h"
#include "DSDevice.h"
#include "GstSupport.h"

#include <functional>
#include <memory>
#include <vector>

enum class DeviceCategory
{
    VideoInput,
    AudioInput,
};

// Where capture devices come from: the system's device monitor, or a test's fake list.
// Called on the thread that lists or opens devices.
class DeviceProvider
{
public:
    struct Device
    {
        CDSDevice device;
        // Makes the source element that captures from this device; null when it cannot.
        std::function<GstElementPtr()> createSource;
        // Opens the device's inputs, tuner and controls; null (or a null result) when it
        // has none to offer.
        std::function<std::unique_ptr<CaptureDeviceNode>()> openNode;
    };

    virtual ~DeviceProvider() = default;
    // False when the system's device list cannot be reached at all.
    virtual bool available() const = 0;
    // The devices of a category, in a stable order.
    virtual std::vector<Device> devices(DeviceCategory category) const = 0;
};
