#pragma once

#include "WinTypes.h"

#include <QString>

// What the frame's logic asks of its window: the status panes, the tray icon, the welcome
// box, its placement and the desktop. Implemented by the main window; tests record the calls.
// GUI thread only.
class FrameWindow
{
public:
    virtual ~FrameWindow() = default;

    // Pane 0 position, 1 send mode, 2 send state; redrawn at once.
    virtual void setPaneText(int pane, const QString& text) = 0;
    // Shows the modal welcome box; it returns when the box is closed.
    virtual void showWelcome(const QString& text, const QString& caption) = 0;
    // Shows a message that waits for nobody: play and the schedule go on while it is open.
    virtual void showNotice(const QString& text, const QString& caption) = 0;
    // Closes the top-level window with this title when there is one (the welcome box).
    virtual void closeWindowTitled(const QString& title) = 0;
    // Puts the icon with the tip (at most 127 characters) into the tray and hides the frame;
    // false, with the frame left as it is, when the desktop has no tray to hold it.
    virtual bool addTrayIcon(const QString& tip) = 0;
    virtual void removeTrayIcon() = 0;
    // Shows the frame in its normal placement.
    virtual void showNormalFrame() = 0;
    // Full frame with status bar (true) or the compact 500 x 85 frame (false).
    virtual void showFullFrame(bool full) = 0;
    // Asks the frame to close once the current message is handled.
    virtual void postClose() = 0;
    virtual RECT frameRect() const = 0;
    // The whole desktop in screen coordinates (right and bottom excluded).
    virtual RECT desktopRect() const = 0;
    // Moves the pointer to (x, y) and clicks the left button there; false when the desktop
    // offers no way to do it.
    virtual bool simulateClick(int x, int y) = 0;
    // Keeps the pointer inside `rect` (screen coordinates), or frees it when null; false
    // when the desktop offers no way to do it.
    virtual bool clipCursor(const RECT* rect) = 0;
};
