#include "TVCapFilter.h"

#include "VideoSurfaceWindow.h"

#include "HostedWindow.h"
#include "MediaLog.h"
#include "UnaidedDS.h"

#include <gst/gst.h>

namespace {

void fillNames(DeviceCategory category, QStringList& names)
{
    names.clear();
    QList<CDSDevice> devices;
    UnaidedDS::EnumDevices(category, devices);
    for (const CDSDevice& device : devices)
        names.append(device.GetFriendlyName());
}

} // namespace

std::unique_ptr<TVCapFilter> TVCapFilter::create(HWND parent, const QRect& rect)
{
    std::unique_ptr<TVCapFilter> filter(new TVCapFilter);
    filter->m_surface = VideoSurfaceWindow::create(parent, rect, {});
    if (!filter->m_surface)
        return nullptr;
    fillNames(DeviceCategory::AudioInput, filter->m_audioNames);
    fillNames(DeviceCategory::VideoInput, filter->m_videoNames);
    filter->m_surface->window().setVisible(true);
    return filter;
}

TVCapFilter::~TVCapFilter()
{
    ReleaseGraph();
}

HWND TVCapFilter::GetSafeHwnd() const
{
    return m_surface->handle();
}

void TVCapFilter::move(const QRect& parentRect)
{
    m_surface->window().move(parentRect);
}

void TVCapFilter::setVisible(bool visible)
{
    m_surface->window().setVisible(visible);
}

bool TVCapFilter::isVisible() const
{
    return m_surface->window().isVisible();
}

std::uint64_t TVCapFilter::presentedFrames() const
{
    return m_surface->window().presentedFrames();
}

void TVCapFilter::SetAudioDeviceIndex(int index)
{
    if (index >= 0)
        m_audioIndex = index;
}

void TVCapFilter::SetVideoDeviceIndex(int index)
{
    if (index >= 0)
        m_videoIndex = index;
}

bool TVCapFilter::BuildGraph()
{
    ReleaseGraph();
    GstElementPtr pipeline = GstSupport::adopt(GstSupport::ensureInitialised() ? gst_pipeline_new(nullptr) : nullptr);
    std::unique_ptr<VideoFrameTap> tap = VideoFrameTap::create();
    if (!pipeline || !tap)
        return false;
    m_pipeline = std::move(pipeline);
    m_tap = std::move(tap);
    m_tap->setReceiver(m_surface->frameReceiver());
    // The picture fills the window as it is now; a later move does not rescale it.
    m_tap->setOutputSize(m_surface->window().rect().size());
    // A live picture shows as it comes; there is no clock to keep to.
    m_tap->setClockSync(false);

    GstElementPtr source;
    if (m_videoIndex < m_videoNames.size())
        source = UnaidedDS::CreateDeviceFilter(DeviceCategory::VideoInput, m_videoNames.at(m_videoIndex));
    if (!source) {
        qCInfo(lcMedia) << "no capture device at index" << m_videoIndex << "of" << m_videoNames;
        return true; // a preview without a device shows nothing
    }
    // The bin takes references of its own; the source goes with this function's.
    gst_bin_add_many(GST_BIN(m_pipeline.get()), source.get(), m_tap->element(), nullptr);
    if (!gst_element_link(source.get(), m_tap->element()))
        qCInfo(lcMedia) << "the capture device gives no picture the preview can show";
    return true;
}

bool TVCapFilter::RunPreview()
{
    if (!m_pipeline)
        return false;
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        return false;
    }
    return true;
}

void TVCapFilter::StopPreview()
{
    if (m_pipeline)
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
}

void TVCapFilter::ReleaseGraph()
{
    StopPreview();
    m_pipeline.reset();
    m_tap.reset();
}

QStringList* TVCapFilter::FillVideoDevices()
{
    fillNames(DeviceCategory::VideoInput, m_videoNames);
    return &m_videoNames;
}

QStringList* TVCapFilter::FillAudioDevices()
{
    fillNames(DeviceCategory::AudioInput, m_audioNames);
    return &m_audioNames;
}

bool TVCapFilter::SetCountry(long code)
{
    m_country = code;
    qCInfo(lcMedia) << "no tuner: country" << code << "kept";
    return false;
}

bool TVCapFilter::SetChannel(long channel)
{
    m_channel = channel;
    qCInfo(lcMedia) << "no tuner: channel" << channel << "kept";
    return false;
}

bool TVCapFilter::SetInputType(long type)
{
    m_inputType = type;
    qCInfo(lcMedia) << "no tuner: input type" << type << "kept";
    return false;
}
