#pragma once

#include "DSDevice.h"
#include "DeviceProvider.h"
#include "GstSupport.h"

#include <QList>

#include <memory>

// Lists the capture devices of a category and opens one by its friendly name. The devices
// come from the installed provider (GStreamer's device monitor unless a test installed
// another). Any thread; installing a provider is for start-up and tests.
class UnaidedDS
{
public:
    virtual ~UnaidedDS() = default;

    // Appends every device of the category to `devices` (the list is not emptied first);
    // 0 when the system's device list cannot be reached, else 1.
    static int EnumDevices(DeviceCategory category, QList<CDSDevice>& devices);
    static int EnumAudioInputDevices(QList<CDSDevice>& devices);
    static int EnumVideoInputDevices(QList<CDSDevice>& devices);

    // The source element of the first device of the category whose friendly name equals
    // `friendlyName` exactly (case-sensitive); null when none does. The caller owns it.
    static GstElementPtr CreateDeviceFilter(DeviceCategory category, const QString& friendlyName);

    // Installs `provider` (null restores the system's).
    static void setProvider(std::shared_ptr<DeviceProvider> provider);
    static std::shared_ptr<DeviceProvider> provider();
};
