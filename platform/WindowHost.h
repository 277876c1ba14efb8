#pragma once

#include "Colour.h"
#include "HostedWindowRecord.h"
#include "MessageTarget.h"
#include "NativeWindowSlot.h"
#include "Surface.h"

#include <QPoint>
#include <QRegion>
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

    // The window system's own window that shows this host on the desktop, where windows of
    // other programs can be placed: published by whoever shows the host.
    NativeWindowSlot& nativeWindow() { return m_nativeWindow; }
    void setBackground(COLORREF colour);

    // Called on the changing thread after every presented frame and every move, show, hide
    // or raise of a hosted window; keep it short (post a repaint). An empty function
    // removes it; once this returns, the old one is not running.
    void setRepaintListener(std::function<void()> listener);

    // The background, then each visible window's latest frame at its rectangle, bottom first.
    // Without the background the frames go over what the target already shows.
    void compose(Surface& target, bool withBackground = true);
    Surface compose();
    // The same within `area` only, so the cost follows the changed part of the screen: what
    // no frame hides there comes from `below` (the same size as the target), or is the
    // background colour when `below` is null. See-through frames (colour key, per-pixel
    // alpha) are composed only where their visible content meets the area, and the pixels
    // of a colour-keyed frame without the key hide what lies below them, which is then not
    // drawn (LayerStack). The target's clip is not used, and none is left set.
    void compose(Surface& target, const QRegion& area, const Surface* below);

    // What the hosted windows changed since the last call, in the host's client
    // coordinates: frames presented by visible windows, moves (old and new place), shows,
    // hides, raises and windows leaving; a resize or a new background changes everything.
    QRegion takeDamage();

    // The topmost visible hosted window containing the point, or kNoHandle.
    Handle windowAt(const QPoint& point) const;
    // Posts a mouse message (WM_LBUTTONDOWN, ...) to the hosted window under the point, with
    // the point in that window's client coordinates; the window handles it on its owner
    // thread. Returns the window, or kNoHandle when none is there or the post failed.
    Handle routeMouse(MessageId message, const QPoint& point);

    // Hosted windows bottom first, hidden ones included.
    std::vector<Handle> windowsInZOrder() const;
    // How many visible hosted windows show a frame: a window shown before its first frame
    // leaves what lies below it in its place.
    int windowsShowingFrames() const;
    std::uint64_t droppedFrames() const;

    LResult handleMessage(const Message& message) override;

    // For HostedWindow: joins and leaves the host, brings a window to the top, reports a change.
    std::shared_ptr<HostedWindowRecord> attach(Handle window, ThreadId owner, const QRect& rect);
    void detach(Handle window);
    void raise(HostedWindowRecord& record);
    // Marks `damage` as changed and tells the listener.
    void requestRepaint(const QRegion& damage = QRegion());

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
    enum class Underlay
    {
        None,
        Background,
        Below
    };
    void composeArea(Surface& target, const Region& area, Underlay underlay, const Surface* below);
    void addDamage(const QRegion& area);

    const Handler m_handler;
    Handle m_handle = kNoHandle;
    std::atomic<std::uint64_t> m_nextZ{0};
    NativeWindowSlot m_nativeWindow;

    mutable std::mutex m_mutex;
    QSize m_size;
    COLORREF m_background = 0;
    std::vector<std::shared_ptr<HostedWindowRecord>> m_records;
    QRegion m_damage;

    std::mutex m_listenerMutex;
    std::function<void()> m_listener;
};
