#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

// Shows the top-level window of another program inside a window of this one, on X11. It
// finds the window by the process id the program records on it (_NET_WM_PID): among the
// window manager's clients (_NET_CLIENT_LIST), or, without a window manager, among the
// screen's windows. The window becomes the child of a frame window made here inside the
// host window; the frame shows the part of it that the placement leaves inside. Holds a
// connection of its own to the display; one thread at a time.
class X11ProgramEmbedder
{
public:
    // Connects to the display in $DISPLAY for the host window `host`; null, with the reason
    // in `why`, when that is impossible.
    static std::unique_ptr<X11ProgramEmbedder> connect(std::uint64_t host, QString* why);
    // Destroys the frame (with what it still holds) and closes the connection.
    ~X11ProgramEmbedder();

    X11ProgramEmbedder(const X11ProgramEmbedder&) = delete;
    X11ProgramEmbedder& operator=(const X11ProgramEmbedder&) = delete;

    // A shown top-level window of process `pid`; 0 while there is none.
    std::uint32_t findWindow(qint64 pid);
    // Moves `window` into a new frame at `frame` (host coordinates), at `placement` (frame
    // coordinates), and shows both above the host's other children. False when the window
    // or the host went away.
    bool embed(std::uint32_t window, const QRect& frame, const QRect& placement);
    // Moves and sizes the frame and the embedded window.
    void place(const QRect& frame, const QRect& placement);
    // Destroys the frame.
    void release();

    std::uint32_t frameWindow() const { return m_frame; }
    std::uint64_t hostWindow() const;

private:
    struct Connection;

    explicit X11ProgramEmbedder(std::unique_ptr<Connection> connection);
    void drainEvents();

    std::unique_ptr<Connection> m_connection;
    std::uint32_t m_frame = 0;
    std::uint32_t m_window = 0;
};
