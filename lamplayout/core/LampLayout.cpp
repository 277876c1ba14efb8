/*
 * Measures the cell extent of a layout and turns scene positions into cell offsets from it;
 * writeDot and writeCsv call measure first, then cellOffset with its minX and minY.
 */
#include "LampLayout.h"

#include <algorithm>

namespace LampLayout {

LayoutExtent measure(const LayoutPorts& ports)
{
    LayoutExtent e;
    for (const std::vector<LayoutDot>& port : ports) {
        for (const LayoutDot& dot : port) {
            // Truncated toward zero, so x 25 is column 2 and x -5 is column 0.
            const int column = static_cast<int>(dot.x / 10.0);
            const int row = static_cast<int>(dot.y / 10.0);
            e.minX = std::min(e.minX, column);
            e.maxX = std::max(e.maxX, column);
            e.minY = std::min(e.minY, row);
            e.maxY = std::max(e.maxY, row);
            ++e.lampCount;
        }
    }
    return e;
}

int cellOffset(double scene, int smallest, int spacing)
{
    // The fraction is kept until after the spacing: scene 25, smallest 1, spacing 3 gives (2.5 -
    // 1) x 3 = 4.5, written as 4.
    return static_cast<int>((scene / 10.0 - smallest) * spacing);
}

} // namespace LampLayout
