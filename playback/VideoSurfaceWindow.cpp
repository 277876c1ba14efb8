#include "VideoSurfaceWindow.h"

#include "HostedWindow.h"
#include "MessageIds.h"
#include "MessageTarget.h"

#include <atomic>
#include <mutex>

namespace {

// Tells the window that a new frame waits (private to this window).
constexpr MessageId kFrameReady = WM_USER + 1003;

} // namespace

// The newest decoded frame, shared by the streaming threads and the owner thread.
struct VideoSurfaceWindow::LatestFrame
{
    std::mutex mutex;
    QImage frame;
    bool noticePending = false;
    std::atomic<Handle> window{kNoHandle};

    // True when the window must be told: only one notice waits at a time.
    bool put(const QImage& image)
    {
        std::lock_guard<std::mutex> lock(mutex);
        frame = image;
        const bool tell = !noticePending;
        noticePending = true;
        return tell;
    }

    QImage take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        noticePending = false;
        QImage taken = frame;
        frame = QImage();
        return taken;
    }
};

VideoSurfaceWindow::VideoSurfaceWindow(Handler handler)
    : m_handler(std::move(handler)), m_latest(std::make_shared<LatestFrame>())
{
}

std::unique_ptr<VideoSurfaceWindow> VideoSurfaceWindow::create(HWND parent, const QRect& rect,
                                                               Handler handler)
{
    std::unique_ptr<VideoSurfaceWindow> surface(new VideoSurfaceWindow(std::move(handler)));
    VideoSurfaceWindow* self = surface.get();
    surface->m_window =
        HostedWindow::create(parent, rect, [self](HostedWindow&, const Message& message) -> LResult {
            if (message.message == kFrameReady)
                self->showLatestFrame();
            else if (self->m_handler)
                self->m_handler(message);
            return 0;
        });
    if (!surface->m_window)
        return nullptr;
    surface->m_latest->window = surface->m_window->handle();
    return surface;
}

VideoSurfaceWindow::~VideoSurfaceWindow()
{
    m_latest->window = kNoHandle;
}

HWND VideoSurfaceWindow::handle() const
{
    return m_window->handle();
}

VideoFrameReceiver VideoSurfaceWindow::frameReceiver() const
{
    std::shared_ptr<LatestFrame> latest = m_latest;
    return [latest](const QImage& frame) {
        const Handle window = latest->window;
        if (window != kNoHandle && latest->put(frame))
            postMessage(window, kFrameReady, 0, 0);
    };
}

void VideoSurfaceWindow::showLatestFrame()
{
    QImage frame = m_latest->take();
    if (frame.isNull())
        return;
    const QSize size = m_window->rect().size();
    if (size.isEmpty())
        return;
    // The video fills the window as it is now, whatever size it was decoded at.
    if (frame.size() != size)
        frame = frame.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_window->present(Surface(frame));
}
