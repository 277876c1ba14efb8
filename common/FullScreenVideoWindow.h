#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

// A top-level X11 window of its own that covers the first monitor (the whole screen
// where the server names no monitor) and shows video frames. It asks a window manager
// for the full-screen state and for no frame; without one it lies at the monitor's
// rectangle all the same. Holds a connection of its own; made and destroyed on one
// thread, frames may be shown from any thread (the window serialises them).
class FullScreenVideoWindow
{
public:
    // Opens `displayName` (empty: $DISPLAY) and maps the window, black. Null, with the
    // reason in `why`, without a usable X11 display.
    static std::unique_ptr<FullScreenVideoWindow> open(const QByteArray& displayName, QString* why);
    ~FullScreenVideoWindow();

    FullScreenVideoWindow(const FullScreenVideoWindow&) = delete;
    FullScreenVideoWindow& operator=(const FullScreenVideoWindow&) = delete;

    // Where the window lies, in screen coordinates.
    QRect geometry() const { return m_geometry; }
    std::uint32_t windowId() const;
    // Draws `frame` stretched to the window (32-bit RGB frames of the window's size draw
    // without stretching).
    void show(const QImage& frame);

private:
    struct Connection;

    explicit FullScreenVideoWindow(std::unique_ptr<Connection> connection);

    std::mutex m_drawMutex;
    std::unique_ptr<Connection> m_connection;
    QRect m_geometry;
};
