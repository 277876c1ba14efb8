/*
 * Paints a grid in layers. First the backgrounds are filled: the fixed corner, the fixed columns,
 * the fixed rows and the body each take their default cell's back colour, and the space right of
 * and below the visible cells takes the grid's background colour. Then the cells are drawn in four
 * blocks, and the grid lines are drawn over the non-fixed part. In virtual mode the grid gets a
 * cache hint for the visible range before any cell is drawn and an empty range once painting ends.
 */
#include "GridPainter.h"

#include "GridCore.h"
#include "SystemColours.h"

#include <QPainter>

namespace {

// CLR_DEFAULT becomes the system window colour before the channels are split out.
QColor defaultedColour(COLORREF colour)
{
    if (colour == CLR_DEFAULT)
        colour = SystemColours::colour(COLOR_WINDOW);
    return QColor(redOf(colour), greenOf(colour), blueOf(colour));
}

void fill(QPainter& painter, const QRect& area, const QRect& clip, COLORREF colour)
{
    // Only the part of `area` inside the clip is filled, so an area of zero or negative size draws
    // nothing.
    const QRect part = area.intersected(clip);
    if (!part.isEmpty())
        painter.fillRect(part, defaultedColour(colour));
}

// Draws the cells of rows [firstRow, lastRow] by columns [firstCol, lastCol] from (left, top),
// skipping hidden rows and columns and stopping at the first one beyond the clip.
void drawBlock(GridCore& grid, QPainter& painter, const QRect& clip, int firstRow, int lastRow, int firstCol,
               int lastCol, int left, int top)
{
    int y = top;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int height = grid.GetRowHeight(row);
        // A row of height 0 is skipped without moving y, so it takes no space.
        if (height == 0)
            continue;
        if (y > clip.bottom())
            break;
        // Rows wholly above the clip still advance y so later rows land in place: with the clip
        // top at 50 and rows 20 high from 0, the rows ending at 19 and 39 are passed and the row
        // at 40 is drawn.
        if (y + height - 1 < clip.top()) {
            y += height;
            continue;
        }
        int x = left;
        for (int col = firstCol; col <= lastCol; ++col) {
            const int width = grid.GetColumnWidth(col);
            if (width == 0)
                continue;
            if (x > clip.right())
                break;
            // A column left of the clip is not drawn, but x still advances past it.
            if (x + width - 1 >= clip.left()) {
                if (CGridCellBase* cell = grid.GetCell(row, col)) {
                    cell->SetPosition(row, col);
                    cell->Draw(&painter, row, col, QRect(x, y, width, height), 0);
                }
            }
            x += width;
        }
        y += height;
    }
}

} // namespace

namespace GridPainter {

void paint(GridCore& grid, QPainter& painter, const QRect& clip)
{
    if (!grid.IsDrawingAllowed() || clip.isEmpty())
        return;
    const GridViewport& viewport = grid.Viewport();
    const QSize client = viewport.GetClientSize();
    const int fixedHeight = viewport.GetFixedRowHeight();
    const int fixedWidth = viewport.GetFixedColumnWidth();
    QRect visibleRect;
    // The visible rect's width and height serve as the right and bottom edges of the visible
    // cells.
    const CCellRange visible = viewport.GetVisibleNonFixedCellRange(&visibleRect);
    const int right = visibleRect.width();
    const int bottom = visibleRect.height();

    // GetDefaultCell's arguments follow the areas filled: (row fixed, column fixed), so (1, 1) is
    // the corner and (0, 1) the fixed columns beside the body.
    fill(painter, QRect(0, 0, fixedWidth, fixedHeight), clip, grid.GetDefaultCell(1, 1)->GetBackColour());
    fill(painter, QRect(0, fixedHeight, fixedWidth, bottom - fixedHeight), clip,
         grid.GetDefaultCell(0, 1)->GetBackColour());
    fill(painter, QRect(fixedWidth, 0, right - fixedWidth, fixedHeight), clip,
         grid.GetDefaultCell(1, 0)->GetBackColour());
    fill(painter, QRect(fixedWidth, fixedHeight, right - fixedWidth, bottom - fixedHeight), clip,
         grid.GetDefaultCell(0, 0)->GetBackColour());
    // The right strip takes the whole client height; the bottom strip stops at `right`, so the two
    // never overlap.
    fill(painter, QRect(right, 0, client.width() - right, client.height()), clip, grid.GetGridBkColor());
    fill(painter, QRect(0, bottom, right, client.height() - bottom), clip, grid.GetGridBkColor());

    if (grid.GetVirtualMode())
        grid.SendCacheHint(visible);

    const int fixedRows = grid.GetFixedRowCount();
    const int fixedCols = grid.GetFixedColumnCount();
    // Corner at the origin, then fixed columns for the visible rows, fixed rows for the visible
    // columns, then the body.
    drawBlock(grid, painter, clip, 0, fixedRows - 1, 0, fixedCols - 1, 0, 0);
    drawBlock(grid, painter, clip, visible.GetMinRow(), visible.GetMaxRow(), 0, fixedCols - 1, 0,
              fixedHeight);
    drawBlock(grid, painter, clip, 0, fixedRows - 1, visible.GetMinCol(), visible.GetMaxCol(), fixedWidth, 0);
    drawBlock(grid, painter, clip, visible.GetMinRow(), visible.GetMaxRow(), visible.GetMinCol(),
              visible.GetMaxCol(), fixedWidth, fixedHeight);

    const int lines = grid.GetGridLines();
    const QColor lineColour = defaultedColour(grid.GetGridLineColor());
    if (lines == GVL_VERT || lines == GVL_BOTH) {
        int x = fixedWidth;
        for (int col = visible.GetMinCol(); col <= visible.GetMaxCol(); ++col) {
            const int width = grid.GetColumnWidth(col);
            if (width == 0)
                continue;
            // Each line sits on a column's last pixel: with fixedWidth 40 and widths 50 and 60,
            // lines fall at x = 89 and 149, spanning only the non-fixed rows.
            x += width;
            painter.fillRect(QRect(x - 1, fixedHeight, 1, bottom - fixedHeight), lineColour);
        }
    }
    if (lines == GVL_HORZ || lines == GVL_BOTH) {
        int y = fixedHeight;
        for (int row = visible.GetMinRow(); row <= visible.GetMaxRow(); ++row) {
            const int height = grid.GetRowHeight(row);
            if (height == 0)
                continue;
            y += height;
            painter.fillRect(QRect(fixedWidth, y - 1, right - fixedWidth, 1), lineColour);
        }
    }

    if (grid.GetVirtualMode())
        grid.SendCacheHint(CCellRange());
}

} // namespace GridPainter
