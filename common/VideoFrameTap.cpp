#include "VideoFrameTap.h"

#include "MediaLog.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

namespace {

// BGRx in memory is a little-endian 0x00RRGGBB word: QImage's RGB32 without conversion.
GstCaps* capsFor(const QSize& size)
{
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "pixel-aspect-ratio",
                                        GST_TYPE_FRACTION, 1, 1, nullptr);
    if (size.width() > 0 && size.height() > 0)
        gst_caps_set_simple(caps, "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT, size.height(),
                            nullptr);
    return caps;
}

} // namespace

std::unique_ptr<VideoFrameTap> VideoFrameTap::create()
{
    if (!GstSupport::ensureInitialised())
        return nullptr;
    std::unique_ptr<VideoFrameTap> tap(new VideoFrameTap);
    GstElementPtr bin = GstSupport::adopt(gst_bin_new(nullptr));
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* scale = gst_element_factory_make("videoscale", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!bin || !convert || !scale || !filter || !sink) {
        qCWarning(lcMedia)
            << "video output elements are missing (videoconvert, videoscale, capsfilter, appsink)";
        for (GstElement* element : {convert, scale, filter, sink})
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        return nullptr;
    }
    gst_bin_add_many(GST_BIN(bin.get()), convert, scale, filter, sink, nullptr);
    if (!gst_element_link_many(convert, scale, filter, sink, nullptr))
        return nullptr;
    GstPad* target = gst_element_get_static_pad(convert, "sink");
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("sink", target));
    gst_object_unref(target);

    GstCaps* caps = capsFor(QSize());
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // The stretched frame fills the window as the window's own picture does, without borders.
    g_object_set(scale, "add-borders", FALSE, nullptr);
    // Only the newest frame matters: a late one is dropped rather than queued.
    g_object_set(sink, "max-buffers", 1u, "drop", TRUE, "sync", TRUE, "enable-last-sample", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = [](GstAppSink* appSink, gpointer self) -> GstFlowReturn {
        return GstFlowReturn(onNewSample(GST_ELEMENT(appSink), self));
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, tap.get(), nullptr);

    tap->m_bin = std::move(bin);
    tap->m_capsFilter = filter;
    tap->m_sink = sink;
    return tap;
}

VideoFrameTap::~VideoFrameTap()
{
    if (m_sink) {
        GstAppSinkCallbacks none{};
        gst_app_sink_set_callbacks(GST_APP_SINK(m_sink), &none, nullptr, nullptr);
    }
    // The pipeline's null state ended the streaming threads, by GStreamer's own locks; this
    // one also orders their last delivery before the free where the thread sanitizer sees it.
    std::lock_guard<std::mutex> lock(m_receiverMutex);
}

void VideoFrameTap::setReceiver(VideoFrameReceiver receiver)
{
    std::lock_guard<std::mutex> lock(m_receiverMutex);
    m_receiver = std::move(receiver);
}

void VideoFrameTap::setOutputSize(const QSize& size)
{
    GstCaps* caps = capsFor(size);
    g_object_set(m_capsFilter, "caps", caps, nullptr);
    gst_caps_unref(caps);
}

void VideoFrameTap::setClockSync(bool sync)
{
    g_object_set(m_sink, "sync", sync ? TRUE : FALSE, nullptr);
}

void VideoFrameTap::deliver(const QImage& frame)
{
    // All a streaming thread touches of the tap is under the lock the destructor takes.
    std::lock_guard<std::mutex> lock(m_receiverMutex);
    if (!m_enabled)
        return;
    ++m_delivered;
    if (m_receiver)
        m_receiver(frame);
}

int VideoFrameTap::onNewSample(GstElement* sink, void* self)
{
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (!sample)
        return GST_FLOW_EOS;
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
        const qsizetype needed = qsizetype(stride) * GST_VIDEO_INFO_HEIGHT(&info);
        if (stride >= GST_VIDEO_INFO_WIDTH(&info) * 4 && qsizetype(map.size) >= needed) {
            // The buffer goes back to the pipeline on return; the frame keeps a copy.
            const QImage view(map.data, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info), stride,
                              QImage::Format_RGB32);
            static_cast<VideoFrameTap*>(self)->deliver(view.copy());
        }
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}
