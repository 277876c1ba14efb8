#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

// Reads the pixels of an X11 screen: the first monitor's rectangle, and blocks of the
// screen as 32-bit pixels (0xFFRRGGBB), through a shared-memory segment when the server
// takes one (MIT-SHM) and through plain image requests otherwise. Holds a connection of
// its own. One thread at a time.
class X11ScreenReader
{
public:
    enum class Transport
    {
        SharedMemory,
        PlainRequest,
    };

    // Connects to `displayName` (empty: $DISPLAY). `sharedMemory` false keeps to plain
    // requests. Null, with the reason in `why`, when there is no usable display.
    static std::unique_ptr<X11ScreenReader> open(const QByteArray& displayName, bool sharedMemory,
                                                 QString* why);
    ~X11ScreenReader();

    X11ScreenReader(const X11ScreenReader&) = delete;
    X11ScreenReader& operator=(const X11ScreenReader&) = delete;

    // The first monitor in screen coordinates (the primary one where the server names one).
    QRect monitor() const { return m_monitor; }
    QRect screen() const { return m_screen; }
    Transport transport() const { return m_transport; }

    // Reads `block` (inside screen()) into rows `stride` bytes apart from `target`.
    bool read(const QRect& block, std::uint8_t* target, int stride);

private:
    struct Connection;

    explicit X11ScreenReader(std::unique_ptr<Connection> connection);
    bool attachSegment(std::size_t bytes);
    void detachSegment();
    bool readShared(const QRect& block, std::uint8_t* target, int stride);
    bool readPlain(const QRect& block, std::uint8_t* target, int stride);

    std::unique_ptr<Connection> m_connection;
    QRect m_screen;
    QRect m_monitor;
    Transport m_transport = Transport::PlainRequest;
};
