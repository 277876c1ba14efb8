#pragma once

#include "WinTypes.h"

class CLedTestStc;

// What the main frame asks of the LED output window. GUI thread only.
class FrameOutput
{
public:
    virtual ~FrameOutput() = default;

    // The window's rectangle on the screen now.
    virtual RECT screenRect() const = 0;
    // The rectangle the window keeps for the next start (left, top, right, bottom).
    virtual RECT storedRect() const = 0;
    // Its "ChildTop" and "ChildMouseMove" options.
    virtual BOOL childTop() const = 0;
    virtual BOOL childMouseMove() const = 0;
    virtual void setFollowMouse(bool on) = 0;
    // The software settings' "ChildTop" (top-most or not) and "ChildMouseMove" (the window
    // may be dragged, and follows that from now on).
    virtual void setChildTop(BOOL) {}
    virtual void setChildMouseMove(BOOL) {}
    // Moves and sizes the window to `rect` (screen coordinates) and repaints it.
    virtual void placeWindow(const RECT&) {}
    // Before a program is discarded or opened: stops its timers 1 to 4.
    virtual void killTimers() = 0;
    // After a program was discarded: no tracker, the display flag set, repainted.
    virtual void resetAfterDiscard() = 0;
    virtual void refresh() = 0;
    // The test-pattern control that covers the window during a test (null: none).
    virtual CLedTestStc* testControl() { return nullptr; }
};
