/*
 * Lets the window that owns this tracker be moved and sized by dragging its edges. The tracked
 * rectangle is kept equal to the owner's client area. Hit tests look at the handles only when the
 * point lies inside that area. Each DrawTrackerRect call moves and resizes the owner to the
 * dragged rectangle and then resets the tracked rectangle to the new client area.
 */
#include "ControlTracker.h"

#include <QWidget>

#include <algorithm>

CControlTracker::CControlTracker(QWidget* owner) : m_owner(owner)
{
    m_nStyle = resizeInside;
    ResetToClient();
}

void CControlTracker::ResetToClient()
{
    m_rect = RECT{0, 0, m_owner->width(), m_owner->height()};
}

int CControlTracker::HitTest(QPoint point) const
{
    RECT t{};
    GetTrueRect(&t);
    // The test is half-open: with a width of 200, x = 199 is inside and x = 200 gives hitNothing.
    if (point.x() < t.left || point.x() >= t.right || point.y() < t.top || point.y() >= t.bottom)
        return hitNothing;
    return HitTestHandles(point);
}

void CControlTracker::GetHandleRect(int handle, RECT* out) const
{
    const int W = m_owner->width();
    const int H = m_owner->height();
    // Corners are m-by-m squares and edges are the strips between them. For 200x100, hitTop gives
    // {10,0,190,10}. Unknown handles get an empty rectangle.
    const int m = kMargin;
    switch (handle) {
    case hitTopLeft:
        *out = RECT{0, 0, m, m};
        break;
    case hitTopRight:
        *out = RECT{W - m, 0, W, m};
        break;
    case hitBottomRight:
        *out = RECT{W - m, H - m, W, H};
        break;
    case hitBottomLeft:
        *out = RECT{0, H - m, m, H};
        break;
    case hitTop:
        *out = RECT{m, 0, W - m, m};
        break;
    case hitRight:
        *out = RECT{W - m, m, W, H - m};
        break;
    case hitBottom:
        *out = RECT{m, H - m, W - m, H};
        break;
    case hitLeft:
        *out = RECT{0, m, m, H - m};
        break;
    default:
        *out = RECT{};
        break;
    }
}

void CControlTracker::DrawTrackerRect(const RECT* rect)
{
    // Normalised so that a drag past the opposite edge still gives a positive width and height.
    const RECT r{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                 std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
    // With hatchedBorder, the window grows by the handle size on every side of the dragged
    // rectangle.
    int grow = (m_nStyle & hatchedBorder) ? GetHandleSize() : 0;
    const QPoint topLeft = m_owner->mapToGlobal(QPoint(r.left - grow, r.top - grow));
    m_owner->setGeometry(topLeft.x(), topLeft.y(), r.right - r.left + 2 * grow, r.bottom - r.top + 2 * grow);
    // Once the owner has moved, its client area starts at the origin again, so the tracked
    // rectangle starts over from {0,0,width,height}.
    ResetToClient();
}
