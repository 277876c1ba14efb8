/*
 * Shows a live capture device in a video surface window through a GStreamer pipeline and drives
 * that device's TV tuner. Device names are listed at creation, and the chosen video index picks
 * the source. BuildGraph links that source into a frame tap feeding the surface, and RunPreview,
 * StopPreview and ReleaseGraph move the pipeline through its states. The tuner is looked up for
 * the chosen device during BuildGraph, and each tuning call gives failure or a fallback value
 * while there is none.
 */
#include "TVCapFilter.h"

#include "VideoSurfaceWindow.h"

#include "HostedWindow.h"
#include "MediaLog.h"
#include "OptionStore.h"
#include "UnaidedDS.h"

#include <gst/gst.h>

namespace {

void fillNames(DeviceCategory category, QStringList& names)
{
    // The list is emptied first, so a failed enumeration leaves it empty; its order is what the
    // device index setters refer to.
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
    // Without a surface window the caller gets null; both name lists are filled before the window
    // is shown.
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
    // Negative indices are ignored; a too-large one is kept, and BuildGraph then finds no device
    // for it.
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
    // Any earlier pipeline, tap and tuner go first, so a rebuild never holds two pipelines.
    ReleaseGraph();
    GstElementPtr pipeline =
        GstSupport::adopt(GstSupport::ensureInitialised() ? gst_pipeline_new(nullptr) : nullptr);
    std::unique_ptr<VideoFrameTap> tap = VideoFrameTap::create();
    // On failure the members stay empty from ReleaseGraph, so RunPreview then returns false.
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
        // The pipeline stays with only the tap in it.
        return true; // a preview without a device shows nothing
    }
    // The bin takes references of its own; the source goes with this function's.
    gst_bin_add_many(GST_BIN(m_pipeline.get()), source.get(), m_tap->element(), nullptr);
    // A failed link is only logged; the graph still counts as built.
    if (!gst_element_link(source.get(), m_tap->element()))
        qCInfo(lcMedia) << "the capture device gives no picture the preview can show";
    // ReleaseGraph cleared the tuner, so it is looked up again for the chosen device on each
    // build.
    if (!m_tuner)
        FindTuner();
    return true;
}

bool TVCapFilter::FindTuner()
{
    // The old tuner is dropped first, so a failed lookup leaves none and the tuning calls return
    // their fallbacks.
    m_tuner.reset();
    if (m_videoIndex < m_videoNames.size())
        m_tuner = TvTuner::find(
            UnaidedDS::OpenDeviceNode(DeviceCategory::VideoInput, m_videoNames.at(m_videoIndex)),
            &OptionStore::instance());
    return m_tuner != nullptr;
}

bool TVCapFilter::RunPreview()
{
    if (!m_pipeline)
        return false;
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        // A failed start returns the pipeline to the NULL state before reporting false.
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
    // The pipeline is stopped to the NULL state before its last reference is dropped, as GStreamer
    // requires.
    StopPreview();
    m_tuner.reset();
    m_pipeline.reset();
    m_tap.reset();
}

QStringList* TVCapFilter::FillVideoDevices()
{
    // Refreshing the list can change which device an index names; the pointer returned is to the
    // member list.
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
    if (!m_tuner)
        return false;
    if (!m_tuner->putCountryCode(code))
        return false;
    // The tuning space is set from the same code and its result ignored; only the country code
    // decides the answer.
    m_tuner->putTuningSpace(code);
    return true;
}

bool TVCapFilter::SetChannel(long channel)
{
    if (!m_tuner)
        return false;
    // A channel that was not tuned has no signal of its own: the one measured would be
    // the previous channel's.
    if (!m_tuner->putChannel(channel)) {
        qCInfo(lcMedia) << "channel" << channel << "cannot be tuned";
        return false;
    }
    // True only when the channel tuned and the tuner reports a signal on it.
    return m_tuner->signalPresent() == TvTuner::Signal::Present;
}

bool TVCapFilter::SetInputType(long type)
{
    long input = 0;
    // The input connected to the tuner is looked up first, and the type is applied to that input.
    if (!m_tuner || !m_tuner->connectInput(&input))
        return false;
    return m_tuner->putInputType(input, type);
}

long TVCapFilter::GetCountry() const
{
    return m_tuner ? m_tuner->countryCode() : -1;
}

long TVCapFilter::GetChannel() const
{
    return m_tuner ? m_tuner->channel() : 0;
}

int TVCapFilter::classifyTvFormat(std::uint32_t analogStandard) const
{
    // The masks are tested in the order NTSC, PAL, SECAM, so a standard with bits in several masks
    // takes the first that matches.
    if (analogStandard & m_ntscMask)
        return kNtsc;
    if (analogStandard & m_palMask)
        return kPal;
    if (analogStandard & m_secamMask)
        return kSecam;
    return kUnknownFormat;
}

int TVCapFilter::GetTVFormat() const
{
    return m_tuner ? classifyTvFormat(m_tuner->tvFormat()) : kUnknownFormat;
}

long TVCapFilter::GetInputType() const
{
    long input = 0;
    // Without a tuner or a connected input the answer is antenna.
    if (!m_tuner || !m_tuner->connectInput(&input))
        return TvTuner::kAntenna;
    return m_tuner->inputType(input);
}

bool TVCapFilter::AutoScan(std::vector<long>* found)
{
    long minimum = 0;
    long maximum = 0;
    if (!m_tuner || !m_tuner->channelMinMax(&minimum, &maximum))
        return false;
    bool lastTuned = false;
    // Tries every channel from minimum to maximum inclusive and collects those with a signal when
    // `found` is given. The result rests only on the last channel's tune and on storing the scan,
    // so an empty range returns false.
    for (long channel = minimum; channel <= maximum; ++channel) {
        bool signal = false;
        lastTuned = m_tuner->autoTune(channel, &signal);
        if (signal && found)
            found->push_back(channel);
    }
    return lastTuned && m_tuner->storeAutoTune();
}

bool TVCapFilter::ShowTunerPropertyPage()
{
    return m_tuner && UnaidedDS::ShowPropertyPages(&m_tuner->node());
}

bool TVCapFilter::HasVfwCaptureDialogs(const CaptureDeviceNode* device)
{
    // A null device has neither feature.
    return device && device->features().vfwCaptureDialogs;
}

bool TVCapFilter::HasAnalogVideoDecoder(const CaptureDeviceNode* device)
{
    return device && device->features().analogVideoDecoder;
}
