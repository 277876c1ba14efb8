/*
 * Serves the capture-device lists, and the opening of a device, from one process-wide
 * DeviceProvider. It also holds one process-wide presenter for control dialogs, and the same mutex
 * guards both. The provider is created on first use unless one was installed. Each lookup copies
 * the provider out under the lock, checks that it is available, then walks the devices of the
 * category in the provider's order. Name lookups stop at the first exact friendly-name match.
 */
#include "UnaidedDS.h"

#include "MediaLog.h"
#include "MonitorDeviceProvider.h"

#include <mutex>

namespace {

std::mutex g_providerMutex;
std::shared_ptr<DeviceProvider> g_provider;
UnaidedDS::PropertyPagePresenter g_presenter;

} // namespace

void UnaidedDS::setProvider(std::shared_ptr<DeviceProvider> provider)
{
    std::lock_guard<std::mutex> lock(g_providerMutex);
    g_provider = std::move(provider);
}

std::shared_ptr<DeviceProvider> UnaidedDS::provider()
{
    std::lock_guard<std::mutex> lock(g_providerMutex);
    // Created under the lock, so concurrent first callers share a single provider; after
    // setProvider(nullptr) the default is created again here on the next call.
    if (!g_provider)
        g_provider = std::make_shared<MonitorDeviceProvider>();
    return g_provider;
}

int UnaidedDS::EnumDevices(DeviceCategory category, QList<CDSDevice>& devices)
{
    // Held in a local shared pointer so that a setProvider on another thread cannot destroy the
    // provider while its devices are walked.
    const std::shared_ptr<DeviceProvider> source = provider();
    if (!source->available())
        return 0;
    for (const DeviceProvider::Device& device : source->devices(category))
        devices.append(device.device);
    // 1 even when the category has no devices; only an unavailable provider gives 0.
    return 1;
}

int UnaidedDS::EnumAudioInputDevices(QList<CDSDevice>& devices)
{
    return EnumDevices(DeviceCategory::AudioInput, devices);
}

int UnaidedDS::EnumVideoInputDevices(QList<CDSDevice>& devices)
{
    return EnumDevices(DeviceCategory::VideoInput, devices);
}

GstElementPtr UnaidedDS::CreateDeviceFilter(DeviceCategory category, const QString& friendlyName)
{
    const std::shared_ptr<DeviceProvider> source = provider();
    if (!source->available())
        return nullptr;
    for (const DeviceProvider::Device& device : source->devices(category)) {
        if (device.device.GetFriendlyName() == friendlyName)
            return device.createSource ? device.createSource() : nullptr;
    }
    return nullptr;
}

std::unique_ptr<CaptureDeviceNode> UnaidedDS::OpenDeviceNode(DeviceCategory category,
                                                             const QString& friendlyName)
{
    const std::shared_ptr<DeviceProvider> source = provider();
    if (!source->available())
        return nullptr;
    for (const DeviceProvider::Device& device : source->devices(category)) {
        if (device.device.GetFriendlyName() == friendlyName)
            return device.openNode ? device.openNode() : nullptr;
    }
    return nullptr;
}

int UnaidedDS::GetFilterType(const DeviceFeatures& features)
{
    // Checked in this order, so a device offering both an analogue video decoder and an audio
    // input mixer is kAnalogVideo.
    if (features.externalTransport)
        return CDSDevice::kExternalTransport;
    if (features.analogVideoDecoder)
        return CDSDevice::kAnalogVideo;
    if (features.vfwCaptureDialogs)
        return CDSDevice::kVfwCapture;
    if (features.audioInputMixer)
        return CDSDevice::kAudioInput;
    return CDSDevice::kOther;
}

int UnaidedDS::GetFilterType(const CaptureDeviceNode* device)
{
    return device ? GetFilterType(device->features()) : CDSDevice::kOther;
}

bool UnaidedDS::ShowPropertyPages(CaptureDeviceNode* device)
{
    if (!device || device->controls().empty())
        return false;
    PropertyPagePresenter presenter;
    {
        std::lock_guard<std::mutex> lock(g_providerMutex);
        // Copied under the lock and called outside it, so the presenter may itself call
        // setPropertyPagePresenter or provider without deadlocking on the non-recursive mutex.
        presenter = g_presenter;
    }
    if (!presenter) {
        qCInfo(lcMedia) << "no user interface to show the controls of" << device->name();
        return false;
    }
    presenter(*device);
    return true;
}

void UnaidedDS::setPropertyPagePresenter(PropertyPagePresenter presenter)
{
    std::lock_guard<std::mutex> lock(g_providerMutex);
    g_presenter = std::move(presenter);
}
