#pragma once

// The canvas in cells and where it starts (scene units), and how the canvas-resize
// dialog's answer changes it. Plain values and pure functions; any thread.
struct CanvasArea
{
    int startX = 0;
    int startY = 0;
    int hDots = 0;
    int vDots = 0;
};

namespace CanvasResize {

enum Side { Before = 0, After = 1, Both = 2 }; // left/top, right/bottom, both sides
enum Action { Add = 0, Remove = 1 };

// Adds or removes `count` columns (horizontal) or rows on the given side. A removal never
// leaves less than one cell: it is cut to what the canvas has. Lamps are not moved.
CanvasArea resized(const CanvasArea& canvas, bool horizontal, int side, int action, int count);

} // namespace CanvasResize
