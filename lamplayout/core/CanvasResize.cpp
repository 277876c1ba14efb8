/*
 * Applies the canvas-resize dialog's answer to a copy of a CanvasArea: changes the cell count on
 * one axis and, for changes on the leading side, moves the start by 10 scene units per cell.
 */
#include "CanvasResize.h"

#include <algorithm>

namespace CanvasResize {

int boundedCells(unsigned int cells)
{
    // Clamped while still unsigned, so any typed value above kMaxCells becomes kMaxCells and the
    // cast to int cannot overflow.
    return static_cast<int>(std::min<unsigned int>(cells, kMaxCells));
}

CanvasArea resized(const CanvasArea& canvas, bool horizontal, int side, int action, int count)
{
    CanvasArea out = canvas;
    int& dots = horizontal ? out.hDots : out.vDots;
    int& start = horizontal ? out.startX : out.startY;
    // A bad side, a non-positive count, or an action that is neither Add nor Remove returns the
    // canvas unchanged.
    if (count <= 0 || side < Before || side > Both)
        return out;
    const int sides = side == Both ? 2 : 1;
    if (action == Remove) {
        // A canvas of no cells or fewer has nothing to show and nowhere to draw.
        const int n = std::min(count, std::max(0, (dots - 1) / sides));
        // With 5 cells, Both and count 4, each side loses at most (5 - 1) / 2 = 2 cells, leaving
        // 1.
        dots -= sides * n;
        if (side != After)
            start += 10 * n;
    } else if (action == Add) {
        const int n = std::min(count, std::max(0, (kMaxCells - dots) / sides));
        dots += sides * n;
        if (side != After)
            start -= 10 * n;
    }
    return out;
}

} // namespace CanvasResize
