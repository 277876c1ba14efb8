#pragma once

#include "CCellRange.h"
#include "GridHost.h"
#include "GridWindow.h"
#include "WinTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a grid's cells lie in its client area: the client size, the scroll positions (in
// pixels of the scrolling content), the first scrolling cell, the visible range, the rectangle
// of a cell, the cell under a point, and scrolling by lines, pages and to a cell. Fixed rows
// and columns never scroll. Part of a grid, which owns it and is its host. GUI thread.
class GridViewport
{
public:
    explicit GridViewport(GridHost& grid);

    void SetClientSize(QSize size);
    QSize GetClientSize() const { return m_clientSize; }
    QRect GetClientRect() const { return QRect(QPoint(0, 0), m_clientSize); }

    int GetScrollPos(int bar) const;
    // Sets a position without repainting, kept within the bar's range.
    void SetScrollPos(int bar, int position);
    // Sets a position and hands the bars to the window, without repainting.
    void ScrollTo(int bar, int position);
    int GetScrollLimit(int bar) const;
    const GridScrollLayout& GetScrollLayout() const { return m_layout; }

    CCellID GetTopleftNonFixedCell(bool forceRecalculation = false) const;
    void DropTopleftCache() { m_topLeftValid = false; }
    CCellRange GetVisibleNonFixedCellRange(QRect* rect = nullptr) const;

    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    long long GetVirtualWidth() const;
    long long GetVirtualHeight() const;

    BOOL GetCellOrigin(int row, int col, QPoint* origin) const;
    // Right = left + width - 1, bottom = top + height - 1; FALSE for a cell that is not valid
    // or scrolled out of view.
    BOOL GetCellRect(int row, int col, QRect* rect) const;
    CCellID GetCellFromPt(QPoint point, BOOL allowFixedCells = 1) const;
    BOOL IsCellVisible(int row, int col) const;

    // The scroll bars that the client size, the sizes and the bars shown now call for.
    GridScrollLayout ComputeScrollLayout(QSize scrollBarExtents) const;
    // Lays the scroll bars out again and hands them to the window.
    void ResetScrollBars();

    // Scrolls by a scroll code (GridDefs.h); `trackPos` is the thumb's position for the
    // thumb codes. Returns true when the position changed.
    bool OnVScroll(int code, int trackPos = 0);
    bool OnHScroll(int code, int trackPos = 0);
    void EnsureVisible(int row, int col);

    // The column whose right edge lies under `point` within the capture distance, or -1
    // (only in the fixed rows); the same for rows and bottom edges in the fixed columns.
    bool IsOverColumnDivider(QPoint point) const;
    bool IsOverRowDivider(QPoint point) const;

private:
    bool scroll(int bar, int code, int trackPos);
    // Along one axis (rows when `vertical`, else columns): counts, sizes and positions.
    int count(bool vertical) const;
    int fixedCount(bool vertical) const;
    int extent(bool vertical, int index) const;
    long long sumOf(bool vertical, int first, int end) const;
    int originAlong(bool vertical, int index, int firstScrolling) const;
    int indexAt(bool vertical, int position, bool allowFixed, int firstScrolling) const;
    bool isOverDivider(bool vertical, QPoint point) const;

    GridHost& m_grid;
    QSize m_clientSize;
    QPoint m_scrollPos;
    GridScrollLayout m_layout;
    mutable CCellID m_topLeft;
    mutable bool m_topLeftValid = false;
};
