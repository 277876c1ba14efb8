#pragma once

#include "HostedWindowRecord.h"
#include "Message.h"
#include "PresentedFrame.h"
#include "Surface.h"

#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>

class WindowHost;

// A window that a worker thread owns inside a WindowHost: a window handle whose messages
// run on the owner thread, a rectangle in the host's client coordinates, visibility,
// z-order and an off-screen surface. The owner draws on the surface and presents finished
// frames; the host shows the latest one. Created, used and destroyed on its owner thread
// (the thread that creates it); setVisible and raise may come from any thread. Destroying
// it forgets its handle and takes it off the host.
class HostedWindow
{
public:
    using Handler = std::function<LResult(HostedWindow& window, const Message& message)>;

    // A hidden window of `rect` in the host whose handle is `parent`; null when that is no
    // live host. `handler` receives the window's messages (none: they are answered 0).
    static std::unique_ptr<HostedWindow> create(Handle parent, const QRect& rect, Handler handler = {},
                                                Surface::Format format = Surface::Format::Opaque);
    ~HostedWindow();

    HostedWindow(const HostedWindow&) = delete;
    HostedWindow& operator=(const HostedWindow&) = delete;

    Handle handle() const { return m_handle; }
    Handle parent() const;
    ThreadId ownerThread() const { return m_record->owner; }

    QRect rect() const;
    // Moves and sizes the window; a new size gives a new surface that keeps the old
    // pixels at its top-left corner.
    void move(const QRect& rect);
    bool isVisible() const;
    void setVisible(bool visible);
    // Brings the window above its siblings.
    void raise();

    Surface& surface() { return m_surface; }
    // Hands the surface's current pixels to the host as the latest frame (no copy now:
    // the next drawing on the surface copies them first).
    void present(PresentMode mode = PresentMode::Opaque, COLORREF key = 0);
    // The same for a frame drawn elsewhere (a frame picture of the caller's own).
    void present(const Surface& frame, PresentMode mode = PresentMode::Opaque, COLORREF key = 0);
    std::uint64_t presentedFrames() const { return m_record->frames.presentedCount(); }
    std::uint64_t droppedFrames() const { return m_record->frames.droppedCount(); }

    // A point of the window's client area in the host's client coordinates.
    QPoint clientToParent(const QPoint& point) const;

private:
    class Target;

    HostedWindow(std::shared_ptr<WindowHost> host, Handler handler, Surface::Format format);
    LResult dispatch(const Message& message);

    const std::shared_ptr<WindowHost> m_host;
    const Handler m_handler;
    std::shared_ptr<Target> m_target;
    Handle m_handle = kNoHandle;
    std::shared_ptr<HostedWindowRecord> m_record;
    Surface m_surface;
};
