/*
 * Implements a rectangle tracker whose style bits choose its outline, hatching and handles.
 * HitTest and SetCursor work on the normalized rectangle, and NormalizeHit maps a hit back to the
 * edge actually stored. A drag begins with Track or TrackRubberBand, which record the grabbed hit,
 * the starting rectangle and the cursor offset. TrackMove and TrackEnd then feed points through
 * moveTo, which moves the edges chosen by GetModifyPointers and keeps the minimum size through
 * AdjustRect. During a drag m_rect may be inverted; finish normalizes it on success, or restores
 * the start on cancel.
 */
#include "ResizeRect.h"

#include "Colour.h"
#include "QtColour.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// A tracked rectangle can be inverted mid-drag, so drawing and hit tests go through this.
RECT normalized(const RECT& r)
{
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

// Half-open: points on the right and bottom edges lie outside.
bool contains(const RECT& r, QPoint p)
{
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

} // namespace

int CResizeRect::borderWidth()
{
    // The desktop's in-place border width; there is no such setting here.
    return 4;
}

CResizeRect::CResizeRect()
{
    Construct();
}

CResizeRect::CResizeRect(const RECT* rect, unsigned style)
{
    Construct();
    // A null rectangle keeps the default one.
    if (rect)
        m_rect = *rect;
    m_nStyle = style;
}

CResizeRect::~CResizeRect() = default;

void CResizeRect::Construct()
{
    // With a handle size of 4, the minimum size is 8 by 8.
    m_nHandleSize = borderWidth();
    m_sizeMinX = m_sizeMinY = 2 * m_nHandleSize;
    m_nLineType = 1;
    m_rectColor = 0;
    // Both pens start solid and thin.
    m_dottedPen = 0;
    m_solidPen = 0;
    SetResizeCursor(Qt::SizeVerCursor, Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
                    Qt::SizeAllCursor);
    m_cursors[9] = Qt::ArrowCursor;
}

void CResizeRect::CreatePen()
{
    // The pens are widths. A line type below 1 sets both to -1, which Draw treats as no outline.
    // Type n gives a dotted width of n-1 and a solid width of 2n-2, so type 1 gives 0 for both (a
    // one-pixel cosmetic pen in Qt) and type 3 gives 2 and 4.
    if (m_nLineType < 1) {
        m_dottedPen = m_solidPen = -1;
        return;
    }
    m_dottedPen = m_nLineType - 1;
    m_solidPen = 2 * m_nLineType - 2;
}

void CResizeRect::SetLineType(int type)
{
    m_nLineType = type;
    CreatePen();
}

void CResizeRect::SetRectColor(COLORREF colour)
{
    m_rectColor = colour;
    CreatePen();
}

void CResizeRect::SetResizeCursor(Qt::CursorShape topBottom, Qt::CursorShape leftRight,
                                  Qt::CursorShape topLeftBottomRight, Qt::CursorShape topRightBottomLeft,
                                  Qt::CursorShape move)
{
    // Opposite handles share a cursor: the edges in pairs, and the corners along each diagonal.
    m_cursors[hitTop] = m_cursors[hitBottom] = topBottom;
    m_cursors[hitLeft] = m_cursors[hitRight] = leftRight;
    m_cursors[hitTopLeft] = m_cursors[hitBottomRight] = topLeftBottomRight;
    m_cursors[hitTopRight] = m_cursors[hitBottomLeft] = topRightBottomLeft;
    m_cursors[hitMiddle] = move;
}

void CResizeRect::Draw(QPainter& painter) const
{
    const RECT r = normalized(m_rect);
    painter.save();
    const bool dotted = (m_nStyle & dottedLine) != 0;
    // An outline needs a line style bit and pens that are not disabled; if both line bits are set,
    // the dotted pen wins.
    if ((m_nStyle & (solidLine | dottedLine)) && m_dottedPen >= 0) {
        QPen pen(toQColor(m_rectColor));
        pen.setWidth(dotted ? m_dottedPen : m_solidPen);
        pen.setStyle(dotted ? Qt::DotLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A QPainter outline covers width plus one pixels, so one is taken off to keep it inside
        // the half-open rectangle.
        painter.drawRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
    }
    if (m_nStyle & (hatchInside | hatchedBorder)) {
        const QBrush hatch(toQColor(m_rectColor), Qt::BDiagPattern);
        // If both hatch bits are set, hatching the inside wins over the hatched border.
        if (m_nStyle & hatchInside) {
            painter.fillRect(r.left, r.top, r.right - r.left, r.bottom - r.top, hatch);
        } else {
            RECT t{};
            GetTrueRect(&t);
            // The border is the ring between the true rectangle and the rectangle itself; clipping
            // to it keeps the hatch off the inside.
            const QRegion around = QRegion(t.left, t.top, t.right - t.left, t.bottom - t.top) -
                                   QRegion(r.left, r.top, r.right - r.left, r.bottom - r.top);
            painter.setClipRegion(around);
            painter.fillRect(t.left, t.top, t.right - t.left, t.bottom - t.top, hatch);
            painter.setClipping(false);
        }
    }
    if (m_nStyle & (resizeInside | resizeOutside)) {
        // Each handle in the mask is a filled square in the rectangle's colour.
        const unsigned mask = GetHandleMask();
        for (int i = 0; i < 8; ++i) {
            if (!(mask & (1u << i)))
                continue;
            RECT h{};
            GetHandleRect(i, &h);
            painter.fillRect(h.left, h.top, h.right - h.left, h.bottom - h.top, toQColor(m_rectColor));
        }
    }
    painter.restore();
}

void CResizeRect::GetTrueRect(RECT* out) const
{
    RECT r = normalized(m_rect);
    int grow = 0;
    // Outside handles and the hatched border both add a margin of one handle size. Without outside
    // handles that size is capped; for example, a 6x20 rectangle with handle size 4 grows by only
    // 3.
    if (m_nStyle & (resizeOutside | hatchedBorder))
        grow = GetHandleSize(&r);
    r.left -= grow;
    r.top -= grow;
    r.right += grow;
    r.bottom += grow;
    *out = r;
}

int CResizeRect::HitTest(QPoint point) const
{
    RECT t{};
    GetTrueRect(&t);
    if (!contains(t, point))
        return hitNothing;
    // With no handle style, any point inside counts as a move.
    if (!(m_nStyle & (resizeInside | resizeOutside)))
        return hitMiddle;
    return HitTestHandles(point);
}

int CResizeRect::HitTestHandles(QPoint point) const
{
    const unsigned mask = GetHandleMask();
    // Handles are tested whatever the resize bits are, in index order. Where handles overlap on a
    // small rectangle, the lowest index wins.
    for (int i = 0; i < 8; ++i) {
        if (!(mask & (1u << i)))
            continue;
        RECT h{};
        GetHandleRect(i, &h);
        if (contains(h, point))
            return i;
    }
    RECT t{};
    GetTrueRect(&t);
    if (!contains(t, point))
        return hitNothing;
    // Outside handles leave a ring between the rectangle and the true rectangle: no hit.
    if ((m_nStyle & resizeOutside) && !contains(normalized(m_rect), point))
        return hitNothing;
    return hitMiddle;
}

unsigned CResizeRect::GetHandleMask() const
{
    const RECT r = normalized(m_rect);
    unsigned mask = 0x0F; // corners
    const int border = m_nHandleSize;
    // Edge handles appear only when there is room between the corners. With a border of 4, a width
    // of 17 gives top and bottom handles, while 16 gives 4, which is below 5, and none.
    if ((r.right - r.left) - 3 * border >= 5)
        mask |= (1u << hitTop) | (1u << hitBottom);
    if ((r.bottom - r.top) - 3 * border >= 5)
        mask |= (1u << hitLeft) | (1u << hitRight);
    return mask;
}

int CResizeRect::GetHandleSize(const RECT* rect) const
{
    const RECT r = normalized(rect ? *rect : m_rect);
    int size = m_nHandleSize;
    // Inside handles shrink to half the shorter side, so opposite handles do not overlap. For
    // example, a rectangle 6 pixels tall gets handles of size 3.
    if (!(m_nStyle & resizeOutside)) {
        const int smaller = std::min(r.right - r.left, r.bottom - r.top);
        if (smaller < 2 * size)
            size = smaller / 2;
    }
    return size;
}

void CResizeRect::GetHandleRect(int handle, RECT* out) const
{
    const RECT r = normalized(m_rect);
    const int s = GetHandleSize(&r);
    // Handles inside lie within the rectangle's edge, outside ones just beyond it.
    const int in = (m_nStyle & resizeOutside) ? -s : 0;
    const int left = r.left + in;                // left handle column
    // Inside, the handle ends at the edge; outside, it starts at the edge.
    const int right = r.right - s - in;          // right handle column
    const int top = r.top + in;                  // top handle row
    const int bottom = r.bottom - s - in;        // bottom handle row
    // For example, left 0, right 100 and size 4 give midX = 48, a handle spanning 48..52 around
    // the centre at 50.
    const int midX = (r.left + r.right - s) / 2; // centre column
    const int midY = (r.top + r.bottom - s) / 2; // centre row
    int x = left;
    int y = top;
    switch (handle) {
    case hitTopLeft:
        x = left;
        y = top;
        break;
    case hitTopRight:
        x = right;
        y = top;
        break;
    case hitBottomRight:
        x = right;
        y = bottom;
        break;
    case hitBottomLeft:
        x = left;
        y = bottom;
        break;
    case hitTop:
        x = midX;
        y = top;
        break;
    case hitRight:
        x = right;
        y = midY;
        break;
    case hitBottom:
        x = midX;
        y = bottom;
        break;
    case hitLeft:
        x = left;
        y = midY;
        break;
    default:
        *out = RECT{};
        return;
    }
    *out = RECT{x, y, x + s, y + s};
}

int CResizeRect::NormalizeHit(int hit) const
{
    // Nothing and the middle are the same whichever way the rectangle faces.
    if (hit < 0 || hit == hitMiddle)
        return hit;
    if (m_rect.right < m_rect.left) {
        static const int swapX[8] = {hitTopRight, hitTopLeft, hitBottomLeft, hitBottomRight,
                                     hitTop,      hitLeft,    hitBottom,     hitRight};
        // Hits are found on the normalized rectangle, so on a horizontally inverted one the left
        // handle lies on the stored right edge. For example, with m_rect {100,0,20,50}, hitLeft
        // becomes hitRight. The swapX table follows the handle order of GetHandleRect.
        hit = swapX[hit];
    }
    if (m_rect.bottom < m_rect.top) {
        static const int swapY[8] = {hitBottomLeft, hitBottomRight, hitTopRight, hitTopLeft,
                                     hitBottom,     hitRight,       hitTop,      hitLeft};
        // Both swaps can apply: a top-left hit on a rectangle inverted both ways becomes
        // bottom-right.
        hit = swapY[hit];
    }
    return hit;
}

bool CResizeRect::SetCursor(QPoint point, QCursor* cursor) const
{
    const int hit = HitTest(point);
    // With no hit, the caller keeps its own cursor.
    if (hit < 0)
        return false;
    if (cursor)
        *cursor = QCursor(m_cursors[NormalizeHit(hit)]);
    return true;
}

// Called by moveTo when the rectangle changes and by finish on cancel; here it does nothing.
void CResizeRect::DrawTrackerRect(const RECT*) {}

void CResizeRect::OnChangedRect(const RECT&) {}

void CResizeRect::AdjustRect(int hit, RECT* rect)
{
    // A move keeps the rectangle's size, so there is no minimum to keep.
    if (hit < 0 || hit == hitMiddle)
        return;
    const bool movesLeft = hit == hitTopLeft || hit == hitBottomLeft || hit == hitLeft;
    const bool movesRight = hit == hitTopRight || hit == hitBottomRight || hit == hitRight;
    const bool movesTop = hit == hitTopLeft || hit == hitTopRight || hit == hitTop;
    const bool movesBottom = hit == hitBottomLeft || hit == hitBottomRight || hit == hitBottom;
    // Keeps one axis at least `minimum` long by moving the edge the drag moves; a rectangle
    // turned over keeps growing the way it was dragged.
    const auto keepMinimum = [this](auto& low, auto& high, bool movesLow, int minimum) {
        const int length = high - low;
        // With inversion allowed, only the length's size counts. Otherwise a negative length is
        // too short and is turned back to the positive minimum. For example, with a minimum of 8,
        // a right edge dragged to left+3 ends at left+8. With inversion, left-3 ends at left-8,
        // while left-20 stays.
        if ((m_bAllowInvert ? std::abs(length) : length) >= minimum)
            return;
        const int sign = (m_bAllowInvert && length < 0) ? -1 : 1;
        if (movesLow)
            low = high - sign * minimum;
        else
            high = low + sign * minimum;
    };
    if (movesLeft || movesRight)
        keepMinimum(rect->left, rect->right, movesLeft, m_sizeMinX);
    if (movesTop || movesBottom)
        keepMinimum(rect->top, rect->bottom, movesTop, m_sizeMinY);
}

void CResizeRect::GetModifyPointers(int hit, std::int32_t** x, std::int32_t** y, int* offsetX, int* offsetY)
{
    *x = nullptr;
    *y = nullptr;
    // Picks the stored edges that a hit moves; a move uses left and top as its anchor.
    switch (hit) {
    case hitTopLeft:
        *x = &m_rect.left;
        *y = &m_rect.top;
        break;
    case hitTopRight:
        *x = &m_rect.right;
        *y = &m_rect.top;
        break;
    case hitBottomRight:
        *x = &m_rect.right;
        *y = &m_rect.bottom;
        break;
    case hitBottomLeft:
        *x = &m_rect.left;
        *y = &m_rect.bottom;
        break;
    case hitTop:
        *y = &m_rect.top;
        break;
    case hitRight:
        *x = &m_rect.right;
        break;
    case hitBottom:
        *y = &m_rect.bottom;
        break;
    case hitLeft:
        *x = &m_rect.left;
        break;
    case hitMiddle:
        *x = &m_rect.left;
        *y = &m_rect.top;
        break;
    default:
        break;
    }
    // An axis the hit does not move gets an offset of 0.
    if (offsetX)
        *offsetX = *x ? **x : 0;
    if (offsetY)
        *offsetY = *y ? **y : 0;
}

bool CResizeRect::Track(QPoint point, bool allowInvert)
{
    // Tracking starts only over a handle or inside the rectangle, never in the ring around it.
    const int hit = HitTestHandles(point);
    if (hit < 0)
        return false;
    m_bAllowInvert = allowInvert;
    m_trackHit = NormalizeHit(hit);
    m_rectStart = m_rect;
    std::int32_t* x = nullptr;
    std::int32_t* y = nullptr;
    int sx = 0;
    int sy = 0;
    GetModifyPointers(m_trackHit, &x, &y, &sx, &sy);
    // The gap between the cursor and the grabbed edge keeps the edge from jumping to the cursor.
    // For example, grabbing a right edge at 100 with the cursor at 102 gives an offset of 2, so
    // moving to 150 puts the edge at 148.
    m_offset = QPoint(x ? point.x() - sx : 0, y ? point.y() - sy : 0);
    return true;
}

bool CResizeRect::TrackRubberBand(QPoint point, bool allowInvert)
{
    // A rubber band starts with no size at the point and drags its bottom-right corner.
    m_rect = RECT{point.x(), point.y(), point.x(), point.y()};
    m_bAllowInvert = allowInvert;
    m_trackHit = hitBottomRight;
    m_rectStart = m_rect;
    m_offset = QPoint(0, 0);
    return true;
}

void CResizeRect::moveTo(QPoint point)
{
    // A point limit applies only when it is non-empty, and clamps the point inside its half-open
    // bounds; finish clears it.
    if (m_pointLimit.right > m_pointLimit.left && m_pointLimit.bottom > m_pointLimit.top) {
        point.setX(std::clamp(point.x(), m_pointLimit.left, m_pointLimit.right - 1));
        point.setY(std::clamp(point.y(), m_pointLimit.top, m_pointLimit.bottom - 1));
    }
    const RECT before = m_rect;
    std::int32_t* x = nullptr;
    std::int32_t* y = nullptr;
    GetModifyPointers(m_trackHit, &x, &y, nullptr, nullptr);
    // A move shifts the whole rectangle and keeps its width and height, which may be negative.
    if (m_trackHit == hitMiddle) {
        const int width = m_rect.right - m_rect.left;
        const int height = m_rect.bottom - m_rect.top;
        m_rect.left = point.x() - m_offset.x();
        m_rect.top = point.y() - m_offset.y();
        m_rect.right = m_rect.left + width;
        m_rect.bottom = m_rect.top + height;
    } else {
        if (x)
            *x = point.x() - m_offset.x();
        if (y)
            *y = point.y() - m_offset.y();
        AdjustRect(m_trackHit, &m_rect);
    }
    // The hooks run only when the rectangle actually changed.
    if (m_rect != before) {
        DrawTrackerRect(&m_rect);
        OnChangedRect(m_rect);
    }
}

void CResizeRect::TrackMove(QPoint point)
{
    if (IsTracking())
        moveTo(point);
}

bool CResizeRect::TrackEnd(QPoint point)
{
    if (!IsTracking())
        return false;
    // The final point is applied before the drag ends.
    moveTo(point);
    return finish(false);
}

bool CResizeRect::TrackCancel()
{
    return IsTracking() ? finish(true) : false;
}

bool CResizeRect::finish(bool cancelled)
{
    // Both ending paths clear the drag state.
    m_trackHit = hitNothing;
    m_pointLimit = RECT{};
    if (cancelled) {
        // A cancel restores the starting rectangle and always reports no change.
        m_rect = m_rectStart;
        DrawTrackerRect(&m_rect);
        return false;
    }
    // A completed drag leaves the rectangle normalized, and reports whether it differs from where
    // it started.
    m_rect = normalized(m_rect);
    return m_rect != m_rectStart;
}
