/*
 * Lists capture devices through a GStreamer device monitor filtered to video or audio sources.
 * Each device becomes a Device record whose type comes from probing it. Video devices with a /dev/
 * node path are probed by opening a V4l2DeviceNode. Audio devices are probed by whether their
 * source element has a volume property. A shared reference keeps each device alive, so its
 * createSource closure still works after the monitor and its list are freed. The result is sorted
 * by friendly name, with ties broken by display name.
 */
#include "MonitorDeviceProvider.h"

#include "UnaidedDS.h"
#include "V4l2DeviceNode.h"

#include <gst/gst.h>

#include <algorithm>

namespace {

// The device's own name: its node path when the monitor gives one.
QString systemNameOf(GstDevice* device)
{
    QString name;
    if (GstStructure* properties = gst_device_get_properties(device)) {
        // Keys are tried in this order and the first present one wins; when none is found, the
        // GStreamer object name is used.
        for (const char* key : {"device.path", "api.v4l2.path", "object.path", "node.name"}) {
            if (const gchar* value = gst_structure_get_string(properties, key)) {
                name = QString::fromUtf8(value);
                break;
            }
        }
        gst_structure_free(properties);
    }
    if (name.isEmpty()) {
        gchar* objectName = gst_object_get_name(GST_OBJECT(device));
        name = QString::fromUtf8(objectName);
        g_free(objectName);
    }
    return name;
}

} // namespace

bool MonitorDeviceProvider::available() const
{
    return GstSupport::ensureInitialised();
}

std::vector<DeviceProvider::Device> MonitorDeviceProvider::devices(DeviceCategory category) const
{
    std::vector<Device> result;
    if (!available())
        return result;
    const bool video = category == DeviceCategory::VideoInput;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, video ? "Video/Source" : "Audio/Source", nullptr);
    GList* found = gst_device_monitor_get_devices(monitor);
    for (GList* item = found; item; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        gchar* friendly = gst_device_get_display_name(device);
        const QString systemName = systemNameOf(device);
        CDSDevice record(CDSDevice::kOther, QString::fromUtf8(friendly), systemName);
        g_free(friendly);
        // This extra reference is the one the shared pointer's deleter drops, since
        // g_list_free_full below releases only the list's own references.
        gst_object_ref(device);
        // The closure keeps the device alive while the list is.
        std::shared_ptr<GstDevice> held(device, [](GstDevice* kept) { gst_object_unref(kept); });
        std::function<std::unique_ptr<CaptureDeviceNode>()> openNode;
        if (video && systemName.startsWith(QLatin1String("/dev/"))) {
            openNode = [systemName]() -> std::unique_ptr<CaptureDeviceNode> {
                return V4l2DeviceNode::open(systemName, nullptr);
            };
            // openNode runs once here just to probe the type; the node it opens is destroyed at
            // the end of this statement, and a failed open passes null to GetFilterType.
            record.SetType(UnaidedDS::GetFilterType(openNode().get()));
        } else if (!video) {
            // An audio source with its own input level is an input mixer.
            GstElementPtr source = GstSupport::adopt(gst_device_create_element(device, nullptr));
            DeviceFeatures features;
            features.audioInputMixer =
                source && g_object_class_find_property(G_OBJECT_GET_CLASS(source.get()), "volume") != nullptr;
            record.SetType(UnaidedDS::GetFilterType(features));
        }
        result.push_back(Device{
            record, [held] { return GstSupport::adopt(gst_device_create_element(held.get(), nullptr)); },
            openNode});
    }
    g_list_free_full(found, gst_object_unref);
    gst_object_unref(monitor);
    // The stable sort keeps the monitor's order for devices whose friendly and display names are
    // both equal.
    std::stable_sort(result.begin(), result.end(), [](const Device& a, const Device& b) {
        const int byName = QString::compare(a.device.GetFriendlyName(), b.device.GetFriendlyName());
        return byName != 0 ? byName < 0 : a.device.GetDisplayName() < b.device.GetDisplayName();
    });
    return result;
}
