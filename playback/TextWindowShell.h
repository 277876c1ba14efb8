#pragma once

#include "Colour.h"
#include "Region.h"
#include "WindowAttribute.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class Surface;

// What a text window needs of the window that shows it: its handle and rectangle, its
// timers, and a way to put a finished frame on the screen. One shell per text window;
// created, used and destroyed on the window's owner thread. The shell reports the
// window's timer ticks and clicks to its Listener on that thread.
class TextWindowShell
{
public:
    // How a presented frame is put over what lies under the window.
    enum class Output
    {
        Opaque,
        ColourKey,     // pixels of the key colour are transparent
        PerPixelAlpha, // the frame's premultiplied alpha weighs each pixel
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onTimer(int timerId) = 0;
        // A left click at a point of the window's client area.
        virtual void onLeftButtonDown(const QPoint& clientPoint) = 0;
    };

    virtual ~TextWindowShell() = default;

    virtual HWND handle() const = 0;
    // The window's rectangle in its parent's client coordinates.
    virtual QRect rect() const = 0;
    QSize clientSize() const { return rect().size(); }
    virtual void move(const QRect& parentRect) = 0;
    virtual void setVisible(bool visible) = 0;
    // Brings the window above the parent's other play windows.
    virtual void raise() = 0;
    virtual QPoint clientToParent(const QPoint& clientPoint) const = 0;

    // Starts or restarts timer `timerId` with a period in milliseconds; ticks reach
    // Listener::onTimer on the owner thread. A tick missed while busy is skipped.
    virtual void setTimer(int timerId, int periodMs) = 0;
    virtual void killTimer(int timerId) = 0;

    // Shows the frame's pixels (copied; the caller draws on).
    virtual void present(const Surface& frame, Output output, COLORREF key) = 0;
    // The window's shape in its client coordinates: later frames show only the pixels
    // inside it (nullopt: the whole rectangle again).
    virtual void setShape(const std::optional<Region>& shape) = 0;
    // Posts a message to the parent window (click notifications).
    virtual void postToParent(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};
