#pragma once

#include "GstSupport.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// Receives each decoded frame (32-bit RGB, scaled to the tap's output size). It runs on a
// GStreamer streaming thread: it must hand the frame on and return quickly.
using VideoFrameReceiver = std::function<void(const QImage& frame)>;

// The end of a video stream in a pipeline: converts and scales frames to 32-bit RGB and
// hands each to a receiver. The owner adds element() to its pipeline and must take the
// pipeline down to its null state before destroying the tap. Setters may be called from
// the owner's thread at any time; the receiver is called on streaming threads.
class VideoFrameTap
{
public:
    // Null when this machine lacks one of the elements.
    static std::unique_ptr<VideoFrameTap> create();
    ~VideoFrameTap();

    VideoFrameTap(const VideoFrameTap&) = delete;
    VideoFrameTap& operator=(const VideoFrameTap&) = delete;

    // The sink bin to put in a pipeline (the tap keeps its own reference).
    GstElement* element() const { return m_bin.get(); }

    void setReceiver(VideoFrameReceiver receiver);
    // Frames are stretched to `size`; an empty size keeps the stream's own size.
    void setOutputSize(const QSize& size);
    // Whether frames wait for their time on the pipeline's clock (true) or pass as fast
    // as they are decoded (false, for throughput measurements).
    void setClockSync(bool sync);
    // A disabled tap decodes on but hands no frame to the receiver.
    void setEnabled(bool enabled) { m_enabled = enabled; }

    std::uint64_t deliveredFrames() const { return m_delivered.load(); }

private:
    VideoFrameTap() = default;
    void deliver(const QImage& frame);
    static int onNewSample(GstElement* sink, void* self);

    GstElementPtr m_bin;
    GstElement* m_capsFilter = nullptr; // owned by the bin
    GstElement* m_sink = nullptr;       // owned by the bin
    std::mutex m_receiverMutex;
    VideoFrameReceiver m_receiver;
    std::atomic<bool> m_enabled{true};
    std::atomic<std::uint64_t> m_delivered{0};
};
