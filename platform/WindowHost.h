#pragma once

#include "Colour.h"
#include "HostedWindowRecord.h"
#include "MessageTarget.h"
#include "Surface.h"

#include <QPoint>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The window that hosts the hosted windows of worker threads (the LED output window, a
// preview): a message target with a window handle, which hosted windows name as their
// parent. It composes the latest presented frame of each visible hosted window in
// z-order into a Surface and routes mouse clicks to the hosted window under the point.
// The thread that creates it owns it (its messages run there); compose, routing and the
// geometry calls may come from any thread. Without a display this is the whole host; the
// HostWidget shows it on screen.
class WindowHost : public MessageTarget
{
public:
    using Handler = std::function<LResult(const Message&)>;

    // Creates and registers a host of `size`; `handler` receives the messages sent or
    // posted to its handle (none: they are answered 0).
    static std::shared_ptr<WindowHost> create(const QSize& size, Handler handler = {});
    // The live host with this window handle, or null.
    static std::shared_ptr<WindowHost> find(Handle handle);

    ~WindowHost() override;

    Handle handle() const { return m_handle; }
    // Owner thread. Forgets the handle; hosted windows of it draw on unseen.
    void close();

    QSize size() const;
    void resize(const QSize& size);

    // The window system's own window that shows this host on the desktop (an X11 window
    // id), 0 while there is none (offscreen, Wayland). Windows of other programs can be
    // placed inside it. Set by whoever shows the host; read from any thread.
    void setNativeWindow(std::uint64_t window) { m_nativeWindow = window; }
    std::uint64_t nativeWindow() const { return m_nativeWindow; }
    void setBackground(COLORREF colour);

    // Called on the changing thread after every presented frame and every move, show, hide
    // or raise of a hosted window; keep it short (post a repaint). An empty function
    // removes it; once this returns, the old one is not running.
    void setRepaintListener(std::function<void()> listener);

    // The background, then each visible window's latest frame at its rectangle, bottom first.
    // Without the background the frames go over what the target already shows.
    void compose(Surface& target, bool withBackground = true);
    Surface compose();

    // The topmost visible hosted window containing the point, or kNoHandle.
    Handle windowAt(const QPoint& point) const;
    // Posts a mouse message (WM_LBUTTONDOWN, ...) to the hosted window under the point, with
    // the point in that window's client coordinates; the window handles it on its owner
    // thread. Returns the window, or kNoHandle when none is there or the post failed.
    Handle routeMouse(MessageId message, const QPoint& point);

    // Hosted windows bottom first, hidden ones included.
    std::vector<Handle> windowsInZOrder() const;
    std::uint64_t droppedFrames() const;

    LResult handleMessage(const Message& message) override;

    // For HostedWindow: joins and leaves the host, brings a window to the top, reports a change.
    std::shared_ptr<HostedWindowRecord> attach(Handle window, ThreadId owner, const QRect& rect);
    void detach(Handle window);
    void raise(HostedWindowRecord& record);
    void requestRepaint();

private:
    WindowHost(const QSize& size, Handler handler);
    std::vector<std::shared_ptr<HostedWindowRecord>> records() const;

    struct Placed
    {
        std::shared_ptr<HostedWindowRecord> record;
        QRect rect;
        std::uint64_t z;
    };
    // Visible windows, bottom first.
    std::vector<Placed> visibleInZOrder() const;

    const Handler m_handler;
    Handle m_handle = kNoHandle;
    std::atomic<std::uint64_t> m_nextZ{0};
    std::atomic<std::uint64_t> m_nativeWindow{0};

    mutable std::mutex m_mutex;
    QSize m_size;
    COLORREF m_background = 0;
    std::vector<std::shared_ptr<HostedWindowRecord>> m_records;

    std::mutex m_listenerMutex;
    std::function<void()> m_listener;
};
