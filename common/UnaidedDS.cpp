#include "UnaidedDS.h"

#include "MonitorDeviceProvider.h"

#include <mutex>

namespace {

std::mutex g_providerMutex;
std::shared_ptr<DeviceProvider> g_provider;

} // namespace

void UnaidedDS::setProvider(std::shared_ptr<DeviceProvider> provider)
{
    std::lock_guard<std::mutex> lock(g_providerMutex);
    g_provider = std::move(provider);
}

std::shared_ptr<DeviceProvider> UnaidedDS::provider()
{
    std::lock_guard<std::mutex> lock(g_providerMutex);
    if (!g_provider)
        g_provider = std::make_shared<MonitorDeviceProvider>();
    return g_provider;
}

int UnaidedDS::EnumDevices(DeviceCategory category, QList<CDSDevice>& devices)
{
    const std::shared_ptr<DeviceProvider> source = provider();
    if (!source->available())
        return 0;
    for (const DeviceProvider::Device& device : source->devices(category))
        devices.append(device.device);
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
