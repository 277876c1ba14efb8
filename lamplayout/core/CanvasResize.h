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

// The most cells a canvas has on either axis; more would overflow the scene rectangle (40
// scene units per cell) and mean nothing on a screen.
constexpr int kMaxCells = 100000;

// A cell count the operator typed, within 0 .. kMaxCells.
int boundedCells(unsigned int cells);

enum Side
{
    Before = 0,
    After = 1,
    Both = 2
}; // left/top, right/bottom, both sides
enum Action
{
    Add = 0,
    Remove = 1
};

// Adds or removes `count` columns (horizontal) or rows on the given side. A removal never
// leaves less than one cell and an addition never more than kMaxCells: the count is cut to fit.
// Lamps are not moved.
CanvasArea resized(const CanvasArea& canvas, bool horizontal, int side, int action, int count);

} // namespace CanvasResize
