#pragma once

#include "VideoFrameTap.h"
#include "WindowAttribute.h"

#include "Message.h"

#include <QRect>

#include <functional>
#include <memory>

class HostedWindow;

// A hosted window that shows decoded video: frames arrive on streaming threads through
// frameReceiver(), the newest one wins, and the window's owner thread stretches it to the
// window and presents it. Messages other than its own frame notice go to the handler.
// Created, used and destroyed on the owner thread; the receiver may outlive the window
// (frames for a window that is gone are dropped).
class VideoSurfaceWindow
{
public:
    using Handler = std::function<void(const Message& message)>;

    // A hidden window at `rect` of the host whose handle is `parent`; null when that is no
    // live host.
    static std::unique_ptr<VideoSurfaceWindow> create(HWND parent, const QRect& rect, Handler handler);
    ~VideoSurfaceWindow();

    HWND handle() const;
    HostedWindow& window() { return *m_window; }
    const HostedWindow& window() const { return *m_window; }
    VideoFrameReceiver frameReceiver() const;

private:
    struct LatestFrame;

    VideoSurfaceWindow(Handler handler);
    void showLatestFrame();

    const Handler m_handler;
    std::shared_ptr<LatestFrame> m_latest;
    std::unique_ptr<HostedWindow> m_window; // last: it goes first, before what its messages use
};
