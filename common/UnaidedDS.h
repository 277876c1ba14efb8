#pragma once

#include "DSDevice.h"
#include "DeviceProvider.h"
#include "GstSupport.h"

#include <QList>

#include <functional>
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

    // The device's inputs, tuner and controls, of the first device of the category whose
    // friendly name equals `friendlyName`; null when none does or it offers none.
    static std::unique_ptr<CaptureDeviceNode> OpenDeviceNode(DeviceCategory category,
                                                             const QString& friendlyName);

    // The type code (CDSDevice::Type) of a device that offers `features`: the first of
    // external transport, analogue video decoder, legacy capture dialogs and audio input
    // mixer it offers, else other. A null device is other.
    static int GetFilterType(const DeviceFeatures& features);
    static int GetFilterType(const CaptureDeviceNode* device);

    // Shows the device's controls in a modal dialog (owned by the active window), and
    // changes go to the device as they are made. False for a null device, one without
    // controls, or where no dialog can be shown (no user interface installed).
    static bool ShowPropertyPages(CaptureDeviceNode* device);
    // What shows the dialog: installed by the user interface (null removes it). Called on
    // the user-interface thread.
    using PropertyPagePresenter = std::function<void(CaptureDeviceNode& device)>;
    static void setPropertyPagePresenter(PropertyPagePresenter presenter);

    // Installs `provider` (null restores the system's).
    static void setProvider(std::shared_ptr<DeviceProvider> provider);
    static std::shared_ptr<DeviceProvider> provider();
};
