#pragma once

#include "HostedWindowRecord.h"
#include "Message.h"
#include "PresentedFrame.h"
#include "Surface.h"

#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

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

    // Made at the window's size at its first use: a window that presents frames of its
    // own never draws on it, and so never pays for a picture of its size.
    Surface& surface();
    // Hands the surface's current pixels to the host as the latest frame. The pixels go
    // into a presentation buffer the host is not holding (kept from earlier frames, so no
    // allocation), and the surface stays the owner's alone: drawing on never has to copy
    // it first, and the surface keeps its pixels for the next frame.
    void present(PresentMode mode = PresentMode::Opaque, COLORREF key = 0);
    // The same for a frame drawn elsewhere that the caller draws on again (a frame
    // picture of the caller's own). A frame equal to the one presented last changes
    // nothing on screen: it is counted but asks the host for no repaint.
    void present(const Surface& frame, PresentMode mode = PresentMode::Opaque, COLORREF key = 0);
    // A frame the caller gives away (a decoded video picture): handed on without a copy.
    void present(Surface&& frame, PresentMode mode = PresentMode::Opaque, COLORREF key = 0);
    std::uint64_t presentedFrames() const { return m_record->frames.presentedCount(); }
    std::uint64_t droppedFrames() const { return m_record->frames.droppedCount(); }

    // A point of the window's client area in the host's client coordinates.
    QPoint clientToParent(const QPoint& point) const;

private:
    class Target;

    HostedWindow(std::shared_ptr<WindowHost> host, Handler handler, Surface::Format format);
    LResult dispatch(const Message& message);
    // `changed`: the rows of the frame that differ from the frame handed before it.
    void hand(QImage image, PresentMode mode, COLORREF key, FrameMailbox::Reuse reuse, const QRect& changed);
    // The rows where `frame` differs from the host's latest frame (all when they cannot be
    // compared), as a rectangle of whole rows; empty when none does.
    QRect changedRows(const QImage& frame) const;
    // The rows a buffer holding the frame of `serial` must take from the new frame: those
    // changed in every frame handed since, and `changed`.
    QRect rowsChangedSince(std::uint64_t serial, const QRect& changed, const QRect& whole) const;
    // Both of one size and format.
    static void copyRows(const QImage& from, QImage& to, const QRect& rows);
    // The window's rectangle while it is shown, else empty: what a change of it repaints.
    QRect visibleRect() const;
    // Whether the host shows a picture of this window (its latest frame is one).
    bool showsFrame() const;

    const std::shared_ptr<WindowHost> m_host;
    const Handler m_handler;
    std::shared_ptr<Target> m_target;
    Handle m_handle = kNoHandle;
    std::shared_ptr<HostedWindowRecord> m_record;
    const Surface::Format m_surfaceFormat;
    Surface m_surface;   // null until surface() is first asked for
    QImage m_lastHanded; // the host's latest frame, for telling what a new one changes
    PresentMode m_lastMode = PresentMode::Opaque;
    COLORREF m_lastKey = 0;
    std::shared_ptr<const SeeThroughContent> m_content; // of the host's latest frame, null when opaque

    // What each of the last frames handed changed from the one before it, oldest first:
    // enough to bring a buffer of one of them up to date.
    struct Change
    {
        std::uint64_t serial;
        QRect rows;
    };
    static constexpr std::size_t kHistory = 8;
    std::vector<Change> m_history;
};
