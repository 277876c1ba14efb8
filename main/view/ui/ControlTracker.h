#pragma once

#include "ResizeRect.h"

class QWidget;

// The tracker that moves and sizes the window that owns it: its handles are 10-pixel
// strips and corners along the window's client edges, and every change of the tracked
// rectangle moves the window at once. GUI thread only; the window outlives it.
class CControlTracker : public CResizeRect
{
public:
    static constexpr int kMargin = 10;

    explicit CControlTracker(QWidget* owner);

    int HitTest(QPoint point) const override;
    void GetHandleRect(int handle, RECT* out) const override;
    unsigned GetHandleMask() const override { return 0xFF; }
    void DrawTrackerRect(const RECT* rect) override;
    // The tracked rectangle becomes the owner's client rectangle again.
    void ResetToClient();

private:
    QWidget* m_owner; // not owned
};
