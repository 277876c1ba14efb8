#pragma once

#include <QRect>

class GridCore;
class QPainter;

// Paints a grid's client area: the background of the fixed and scrolling areas and of the
// space beyond the cells, then the cells in four passes (corner, fixed columns, fixed rows,
// scrolling cells), then the grid lines of the scrolling area. Only the cells that meet the
// clip rectangle are drawn, so the cost follows the visible cells, not the grid's size.
// GUI thread.
namespace GridPainter {

void paint(GridCore& grid, QPainter& painter, const QRect& clip);

} // namespace GridPainter
