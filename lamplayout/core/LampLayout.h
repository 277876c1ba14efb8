#pragma once

#include <vector>

// A layout as the files see it: every port of the scene in order, each with its lamps in
// wiring order at their scene positions (top-left of the lamp's 10 x 10 cell). Plain values.
struct LayoutDot
{
    double x = 0;
    double y = 0;
    int status = 0; // a LampStatus (LayoutModel.h) as the file stores it
};

using LayoutPorts = std::vector<std::vector<LayoutDot>>;

// The lamps' cells (scene position / 10) over all ports, as the exports measure them.
struct LayoutExtent
{
    int lampCount = 0;
    int minX = 100000;
    int minY = 100000;
    int maxX = -100000;
    int maxY = -100000;

    // Cells across and down, (maxX - minX + 1) and (maxY - minY + 1).
    int width() const { return maxX - minX + 1; }
    int height() const { return maxY - minY + 1; }
};

namespace LampLayout {

LayoutExtent measure(const LayoutPorts& ports);

// A lamp's cell offset from the smallest column or row, times `spacing`: (scene / 10 -
// smallest) x spacing in floating point, truncated toward zero.
int cellOffset(double scene, int smallest, int spacing = 1);

} // namespace LampLayout
