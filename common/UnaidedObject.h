#pragma once

#include "Colour.h"
#include "Region.h"
#include "WinTypes.h"

#include <QPoint>

#include <cstdint>

class CUnityBmp;
class Surface;

// A new bitmap of the source's size holding a copy of its pixels; 0 for a stale or empty
// source. The caller owns the copy; the source is untouched. Any thread.
HBITMAP CopyBitmap(HBITMAP source);

// Static helpers for off-screen pictures: create a CUnityBmp's picture, grab the screen
// into one turned by a quarter, draw grid lines, and the triangular numbers of the stack
// effect. No state; each call runs on the caller's thread.
class CUnaidedObject
{
public:
    virtual ~CUnaidedObject();

    // (Re)creates the record's picture at its m_nWidth x m_nHeight, black; the old picture
    // goes first. TRUE when the new picture exists (a size below 1 gives none).
    static BOOL CreateUniteBmp(CUnityBmp& bitmap);
    // Grabs the block of the screen at `point` into `source` (as much as it holds; nothing
    // off X11), then writes `source` turned by a quarter into `target`: source pixel (x, y)
    // goes to target pixel (y, target height - 1 - x). `target` should be as wide as
    // `source` is high and as high as it is wide; what falls outside it is dropped.
    static void DisplayBmp(CUnityBmp& source, CUnityBmp& target, QPoint point);
    // One-pixel lines of `colour` across the surface's clip box (the whole surface without
    // a clip), every `spacing` pixels (16 when below 1), starting at offset % spacing with
    // the offset's sign, counted from the surface's origin. `flags`: 1 horizontal, 2 vertical,
    // 4 diagonals from the top edge down to the left edge, 8 diagonals from the bottom edge
    // up to the left edge. Like any line, a diagonal leaves out its end point.
    static void DrawCanvas(Surface& surface, int spacing, COLORREF colour, int offset, std::uint8_t flags);
    // n x (n + 1) / 2.
    static int GetSumCount(int n);

    // Offered under these names and doing nothing.
    static void CreateVWFRgn(Region& region, std::uint32_t value, RECT rect, int count, double factor);
    static void GetAnglePts(QPoint* points, const RECT* rect, int count, double angle);
    static void GetPolgonPts(QPoint* points, const RECT* rect, int count);
    static void GetRectPts(QPoint* points, const RECT* rect, double factor);
};
