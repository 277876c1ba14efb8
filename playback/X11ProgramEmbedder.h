#pragma once

#include <QRect>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

// Shows the top-level window of another program inside a window of this one (the host), on
// X11. It finds the window by the process id the program records on it (_NET_WM_PID), or, on
// a window without one, by the process whose connection made it, as the server tells it
// (X-Resource's client ids): among the window manager's clients (_NET_CLIENT_LIST), or,
// without a window manager, among the screen's windows. The window becomes the child of a
// frame window made here inside the host; the frame shows the part of it that the placement
// leaves inside. When the host's window is to be made anew, the frame leaves it for the
// screen's root (unseen, and ignored by a window manager) with the program's window, and
// enters the new one after. Holds a connection of its own to the display. embed(), enter(),
// place(), leave() and release() run one at a time, while the host's native window is held, so
// that the window they use cannot go meanwhile; leave() comes from the host's thread, the rest
// from the owner's, where findWindow(), withdraw() and isWithdrawn() may run alongside leave()
// (xcb connections take requests from any thread).
class X11ProgramEmbedder
{
public:
    // Connects to the display in $DISPLAY; null, with the reason in `why`, when that is
    // impossible. A display that cannot tell who made a window is said once in the log.
    static std::unique_ptr<X11ProgramEmbedder> connect(QString* why);
    // Destroys the frame (with what it still holds) and closes the connection.
    ~X11ProgramEmbedder();

    X11ProgramEmbedder(const X11ProgramEmbedder&) = delete;
    X11ProgramEmbedder& operator=(const X11ProgramEmbedder&) = delete;

    // Whether `host` is a window of this display; the reason in `why` when it is not.
    bool isOnDisplay(std::uint64_t host, QString* why);
    // A shown top-level window of process `pid`; 0 while there is none.
    std::uint32_t findWindow(qint64 pid);
    // Whether the display tells which process made a window, so that findWindow() also finds
    // a window that does not name its process.
    bool knowsWindowMakers() const;
    // Asks the window manager to let go of `window` (withdrawn, as its program would ask):
    // one that manages it would move it back otherwise. Nothing without a window manager.
    void withdraw(std::uint32_t window);
    // Whether no window manager holds `window` any more: it lies right under the root with no
    // managed state.
    bool isWithdrawn(std::uint32_t window);
    // Moves `window` into a new frame at `frame` (host coordinates) inside `host`, at
    // `placement` (frame coordinates), and shows both above the host's other children. False
    // when the window or the host went away.
    bool embed(std::uint32_t host, std::uint32_t window, const QRect& frame, const QRect& placement);
    // Moves the frame, with the window it holds, into `host` at `frame` and shows it there:
    // after it left its host. False when the frame, the window or the host went away.
    bool enter(std::uint32_t host, const QRect& frame, const QRect& placement);
    // Moves and sizes the frame and the embedded window.
    void place(const QRect& frame, const QRect& placement);
    // Takes the frame, with the window it holds, out of its host to the screen's root, unseen,
    // and returns once the server did so: the host's window is about to go away.
    void leave();
    // Destroys the frame.
    void release();

    std::uint32_t frameWindow() const { return m_frame; }
    // The host the frame is in; 0 while there is no frame or it left.
    std::uint32_t hostWindow() const { return m_host; }

private:
    struct Connection;

    explicit X11ProgramEmbedder(std::unique_ptr<Connection> connection);
    void drainEvents();
    bool showIn(std::uint32_t host, const QRect& frame, const QRect& placement);

    std::unique_ptr<Connection> m_connection;
    // Written under the host's hold; the leaving host's thread reads them too.
    std::atomic<std::uint32_t> m_frame{0};
    std::atomic<std::uint32_t> m_window{0};
    std::atomic<std::uint32_t> m_host{0};
};
