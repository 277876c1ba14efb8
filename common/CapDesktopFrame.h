#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class CUnityBmp;
class X11ScreenReader;

// Captures the picture of the first monitor, whole or as a region, into memory as 32-bit
// pixels (0xFFRRGGBB words: bytes B, G, R, 255). On X11 it reads the screen through shared
// memory (MIT-SHM), or through plain image requests when the server refuses that; off X11
// (offscreen, Wayland) it is unavailable and says why. Not thread-safe: one caller at a time.
class CapDesktopFrame
{
public:
    enum class Transport
    {
        Any,       // shared memory when the server takes it
        PlainOnly, // plain image requests only
    };

    CapDesktopFrame();
    virtual ~CapDesktopFrame();

    CapDesktopFrame(const CapDesktopFrame&) = delete;
    CapDesktopFrame& operator=(const CapDesktopFrame&) = delete;

    // Connects to the application's display: $DISPLAY, unless a Qt GUI application runs
    // on another platform than xcb.
    void Init();
    // Connects to the named X11 display (":1"), whatever the application's platform.
    void Init(const QByteArray& displayName, Transport transport = Transport::Any);

    bool isReady() const { return m_bReady; }
    // Why capture is unavailable; empty once Init succeeded.
    QString unavailableReason() const { return m_reason; }
    bool usesSharedMemory() const;
    // The frame size (the first monitor's), 0 before a successful Init.
    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }

    // Copies the block of the frame whose top-left corner is (x, y), as large as the
    // target's picture, into it: target row k from frame row y + k. Pixels outside the
    // frame come out black; nothing is copied when the block misses the frame.
    void CaptureRegion(CUnityBmp& target, int x, int y);
    // The whole frame, rows top first and width x 4 bytes apart; sets the byte count and
    // the size. Null (and zeros) on failure.
    std::unique_ptr<std::uint8_t[]> CaptureFrame(int* size, int* width, int* height);

private:
    void fail(const QString& reason);

    std::unique_ptr<X11ScreenReader> m_reader;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bReady = false;
    QString m_reason;
};
