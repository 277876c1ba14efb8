#pragma once

#include "WinTypes.h"

#include <QColor>
#include <QCursor>
#include <QPoint>

class QPainter;

#define CORVANE_EXPORT __attribute__((visibility("default")))

// A rubber rectangle with eight handles that the operator drags to move or size a
// rectangle of a window, in that window's client coordinates. It draws itself, hit-tests
// a point, and tracks a drag: the window feeds the drag's mouse moves and its end, so
// its own event loop keeps running (timers and painting go on during the drag).
// GUI thread only. Plain value type: copies are independent.
class CORVANE_EXPORT CResizeRect
{
public:
    // Style bits.
    enum StyleFlags : unsigned
    {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    // Hit codes.
    enum TrackerHit
    {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    CResizeRect();
    CResizeRect(const RECT* rect, unsigned style);
    CResizeRect(const CResizeRect&) = default;
    CResizeRect& operator=(const CResizeRect&) = default;
    virtual ~CResizeRect();

    virtual void Draw(QPainter& painter) const;
    virtual int HitTest(QPoint point) const;
    // Called while a drag changes the rectangle; nothing here.
    virtual void DrawTrackerRect(const RECT* rect);
    // Keeps a resized rectangle at least m_sizeMin in the direction of the drag.
    virtual void AdjustRect(int hit, RECT* rect);
    virtual void OnChangedRect(const RECT& rect);
    // Bit i set: handle i is shown.
    virtual unsigned GetHandleMask() const;
    virtual int HitTestHandles(QPoint point) const;
    virtual void GetHandleRect(int handle, RECT* out) const;
    virtual int GetHandleSize(const RECT* rect = nullptr) const;

    // The rectangle with its handles and hatched border, normalised.
    void GetTrueRect(RECT* out) const;
    // The hit code of the same handle once the rectangle's sides are put in order.
    int NormalizeHit(int hit) const;
    // The cursor for the point (client coordinates); false when the point misses.
    bool SetCursor(QPoint point, QCursor* cursor) const;
    // Line type n >= 1 frames the rectangle with pens of width n - 1 and 2n - 2; n < 1
    // draws no frame line (the handles stay).
    void SetLineType(int type);
    void SetRectColor(COLORREF colour);
    // Cursors for hits 4 and 6, 5 and 7, 0 and 2, 1 and 3, and 8.
    void SetResizeCursor(Qt::CursorShape topBottom, Qt::CursorShape leftRight,
                         Qt::CursorShape topLeftBottomRight, Qt::CursorShape topRightBottomLeft,
                         Qt::CursorShape move);

    // Starts a drag at the point: false when it hits no handle and not the inside.
    bool Track(QPoint point, bool allowInvert = false);
    // Starts a rubber-band drag: an empty rectangle at the point, sized by its bottom-right corner.
    bool TrackRubberBand(QPoint point, bool allowInvert = true);
    bool IsTracking() const { return m_trackHit != hitNothing; }
    int TrackingHit() const { return m_trackHit; }
    // The drag's pointer is kept inside this rectangle (right and bottom excluded); an empty
    // one frees it. Stands in for confining the cursor during a drag.
    void SetPointLimit(const RECT& limit) { m_pointLimit = limit; }
    // A mouse move during the drag.
    void TrackMove(QPoint point);
    // The button went up (accept) or the drag was cancelled (right button, Escape): the
    // rectangle ends normalised; true when it differs from where the drag began.
    bool TrackEnd(QPoint point);
    bool TrackCancel();

    unsigned m_nStyle = 0;
    RECT m_rect{};
    int m_sizeMinX = 0;
    int m_sizeMinY = 0;
    int m_nHandleSize = 0;
    COLORREF m_rectColor = 0;
    int m_nLineType = 1;
    bool m_bAllowInvert = false;

    // The frame's pen width of the first and the second pen; -1 when there is no pen.
    int dottedPenWidth() const { return m_dottedPen; }
    int solidPenWidth() const { return m_solidPen; }
    static int borderWidth();

protected:
    void Construct();
    void CreatePen();
    // Which sides of m_rect a hit moves (null: that side stays).
    void GetModifyPointers(int hit, std::int32_t** x, std::int32_t** y, int* offsetX, int* offsetY);

private:
    void moveTo(QPoint point);
    bool finish(bool cancelled);

    Qt::CursorShape m_cursors[10];
    int m_dottedPen = 0;
    int m_solidPen = 0;
    int m_trackHit = hitNothing;
    RECT m_rectStart{};
    QPoint m_offset; // pointer minus the moving sides at the start of a drag
    RECT m_pointLimit{};
};
