#pragma once

#include "Handle.h"
#include "WinTypes.h"

#include <QPoint>
#include <QSize>

// What the program view asks of the LED output window: its tracker, colours, background,
// size and playing state. GUI thread only.
class ViewOutput
{
public:
    virtual ~ViewOutput() = default;

    // The window handle that playback windows name as their parent (kNoHandle: none).
    virtual Handle hostHandle() const = 0;
    // The selected play window's frame, in client coordinates; an empty rectangle hides it.
    virtual void setTrackerRect(const RECT& rect) = 0;
    virtual RECT trackerRect() const = 0;
    virtual void setTrackerColor(COLORREF colour) = 0;
    virtual void setBackColor(COLORREF colour) = 0;
    // Back to page display: the page panel's background picture is no longer shown.
    virtual void clearPictureFlag() = 0;
    // The default background picture again.
    virtual void resetBackground() = 0;
    virtual void refresh() = 0;
    virtual void setTopMost(bool on) = 0;
    virtual bool followMouse() const = 0;
    virtual void setFollowMouse(bool on) = 0;
    // The client area; setting it keeps the window's place on the screen.
    virtual QSize clientSize() const = 0;
    // The client area's top-left corner on the screen.
    virtual QPoint screenOrigin() const = 0;
    virtual void setClientSize(const QSize& size) = 0;
    // Play stopped: a pending restart of the sending library is dropped.
    virtual void playStopped() = 0;
};
