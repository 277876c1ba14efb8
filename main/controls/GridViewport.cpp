/*
 * Maps between cells and pixels of the client area by summing row heights and column widths taken
 * from the host grid. The scroll position is kept in pixels of the scrolling content and clamped
 * to the limits in the stored scroll layout, so ResetScrollBars must run after size or content
 * changes before positions mean anything. The first scrolling cell is cached; every call that
 * changes the client size or scroll position drops the cache. Scrolling moves the position, hands
 * the bars to the window, then invalidates only the area that moved.
 */
#include "GridViewport.h"

#include "GridDefs.h"

#include <algorithm>

GridViewport::GridViewport(GridHost& grid) : m_grid(grid) {}

void GridViewport::SetClientSize(QSize size)
{
    // Negative sizes become zero.
    m_clientSize = size.expandedTo(QSize(0, 0));
    m_topLeftValid = false;
}

int GridViewport::GetScrollPos(int bar) const
{
    return bar == SB_VERT ? m_scrollPos.y() : m_scrollPos.x();
}

int GridViewport::GetScrollLimit(int bar) const
{
    // A hidden bar has limit 0, which pins its position to 0.
    if (bar == SB_VERT)
        return m_layout.vertVisible ? m_layout.vertMaxPos : 0;
    return m_layout.horzVisible ? m_layout.horzMaxPos : 0;
}

void GridViewport::SetScrollPos(int bar, int position)
{
    position = std::clamp(position, 0, GetScrollLimit(bar));
    if (bar == SB_VERT)
        m_scrollPos.setY(position);
    else
        m_scrollPos.setX(position);
    m_topLeftValid = false;
}

void GridViewport::ScrollTo(int bar, int position)
{
    SetScrollPos(bar, position);
    if (GridWindow* window = m_grid.GetWindow())
        window->applyScrollBars(m_layout, m_scrollPos);
}

CCellID GridViewport::GetTopleftNonFixedCell(bool forceRecalculation) const
{
    if (m_topLeftValid && !forceRecalculation)
        return m_topLeft;
    // Walks from the first scrolling cell, adding sizes until they reach the scroll position; with
    // fixed column 0 and widths of 50, x = 100 gives column 3 (columns 1 and 2 scrolled off), and
    // x = 120 gives column 4. The walk never passes the last row or column.
    CCellID cell(m_grid.GetFixedRowCount(), m_grid.GetFixedColumnCount());
    int right = 0;
    while (right < m_scrollPos.x() && cell.col < m_grid.GetColumnCount() - 1)
        right += m_grid.GetColumnWidth(cell.col++);
    int bottom = 0;
    while (bottom < m_scrollPos.y() && cell.row < m_grid.GetRowCount() - 1)
        bottom += m_grid.GetRowHeight(cell.row++);
    m_topLeft = cell;
    m_topLeftValid = true;
    return cell;
}

CCellRange GridViewport::GetVisibleNonFixedCellRange(QRect* rect) const
{
    const CCellID topLeft = GetTopleftNonFixedCell();
    const int rows = m_grid.GetRowCount();
    const int cols = m_grid.GetColumnCount();

    // Adds row heights below the fixed rows until the client height is reached; the bottom is then
    // cut to the client edge. When the rows run out first, row equals the row count and is brought
    // back to the last row below.
    int bottom = GetFixedRowHeight();
    int row = topLeft.row;
    for (; row < rows; ++row) {
        bottom += m_grid.GetRowHeight(row);
        if (bottom >= m_clientSize.height()) {
            bottom = m_clientSize.height();
            break;
        }
    }
    int right = GetFixedColumnWidth();
    int col = topLeft.col;
    for (; col < cols; ++col) {
        right += m_grid.GetColumnWidth(col);
        if (right >= m_clientSize.width()) {
            right = m_clientSize.width();
            break;
        }
    }
    if (rect)
        *rect = QRect(0, 0, right, bottom);
    // The rectangle spans from the client origin to the content's end or the client edge,
    // whichever comes first.
    return CCellRange(topLeft.row, topLeft.col, std::min(row, rows - 1), std::min(col, cols - 1));
}

int GridViewport::count(bool vertical) const
{
    return vertical ? m_grid.GetRowCount() : m_grid.GetColumnCount();
}

int GridViewport::fixedCount(bool vertical) const
{
    return vertical ? m_grid.GetFixedRowCount() : m_grid.GetFixedColumnCount();
}

int GridViewport::extent(bool vertical, int index) const
{
    return vertical ? m_grid.GetRowHeight(index) : m_grid.GetColumnWidth(index);
}

// Sums extents over [first, end) in long long, so many large rows or columns do not overflow an
// int.
long long GridViewport::sumOf(bool vertical, int first, int end) const
{
    long long total = 0;
    for (int index = first; index < end; ++index)
        total += extent(vertical, index);
    return total;
}

int GridViewport::GetFixedRowHeight() const
{
    return int(sumOf(true, 0, fixedCount(true)));
}

int GridViewport::GetFixedColumnWidth() const
{
    return int(sumOf(false, 0, fixedCount(false)));
}

long long GridViewport::GetVirtualWidth() const
{
    return sumOf(false, 0, count(false));
}

long long GridViewport::GetVirtualHeight() const
{
    return sumOf(true, 0, count(true));
}

// A fixed cell starts after the fixed cells before it; a scrolling one starts after all fixed
// cells plus the scrolling cells from the first shown. Example: fixed height 20, first shown row
// 5, row 7 starts at 20 + h5 + h6.
int GridViewport::originAlong(bool vertical, int index, int firstScrolling) const
{
    if (index < fixedCount(vertical))
        return int(sumOf(vertical, 0, index));
    return int(sumOf(vertical, 0, fixedCount(vertical)) + sumOf(vertical, firstScrolling, index));
}

BOOL GridViewport::GetCellOrigin(int row, int col, QPoint* origin) const
{
    if (!m_grid.IsValid(row, col) || !origin)
        return 0;
    const CCellID topLeft = GetTopleftNonFixedCell();
    // Scrolling cells before the first shown have no origin; cells past the client edge still get
    // one, which IsCellVisible then checks.
    if ((col >= fixedCount(false) && col < topLeft.col) || (row >= fixedCount(true) && row < topLeft.row))
        return 0;
    *origin = QPoint(originAlong(false, col, topLeft.col), originAlong(true, row, topLeft.row));
    return 1;
}

BOOL GridViewport::GetCellRect(int row, int col, QRect* rect) const
{
    QPoint origin;
    if (!rect || !GetCellOrigin(row, col, &origin))
        return 0;
    *rect = QRect(origin, QSize(m_grid.GetColumnWidth(col), m_grid.GetRowHeight(row)));
    return 1;
}

int GridViewport::indexAt(bool vertical, int position, bool allowFixed, int firstScrolling) const
{
    // Returns -1 for a negative position, a fixed position when fixed cells are not allowed, and a
    // position past the last cell.
    const int fixedEnd = int(sumOf(vertical, 0, fixedCount(vertical)));
    if (position < 0 || (!allowFixed && position < fixedEnd))
        return -1;
    // Fixed cells from the edge, then the scrolling ones from the first shown.
    const bool inFixed = position < fixedEnd;
    const int last = inFixed ? fixedCount(vertical) : count(vertical);
    int edge = inFixed ? 0 : fixedEnd;
    for (int index = inFixed ? 0 : firstScrolling; index < last; ++index) {
        // A cell holds positions up to, not including, its far edge, so a point on a boundary
        // belongs to the next cell. Example: fixed width 30, first shown column 4 of width 40: x =
        // 50 gives edge 70 > 50, so column 4.
        edge += extent(vertical, index);
        if (edge > position)
            return index;
    }
    return -1;
}

CCellID GridViewport::GetCellFromPt(QPoint point, BOOL allowFixedCells) const
{
    const CCellID topLeft = GetTopleftNonFixedCell();
    // Row comes from y and column from x; either may be -1 on its own.
    return CCellID(indexAt(true, point.y(), allowFixedCells != 0, topLeft.row),
                   indexAt(false, point.x(), allowFixedCells != 0, topLeft.col));
}

BOOL GridViewport::IsCellVisible(int row, int col) const
{
    QPoint origin;
    if (!GetCellOrigin(row, col, &origin))
        return 0;
    // A cell that starts inside the client area counts as visible even when only part of it is
    // shown.
    return origin.x() < m_clientSize.width() && origin.y() < m_clientSize.height();
}

GridScrollLayout GridViewport::ComputeScrollLayout(QSize extents) const
{
    GridScrollLayout layout;
    const int fixedWidth = GetFixedColumnWidth();
    const int fixedHeight = GetFixedRowHeight();
    // The area the scroll bars take now counts as client area, then the fixed cells leave it.
    long long width = m_clientSize.width() + (m_layout.vertVisible ? extents.width() : 0) - fixedWidth;
    long long height = m_clientSize.height() + (m_layout.horzVisible ? extents.height() : 0) - fixedHeight;
    if (width <= 0 || height <= 0)
        return layout;
    const long long contentHeight = GetVirtualHeight() - fixedHeight;
    const long long contentWidth = GetVirtualWidth() - fixedWidth;
    // A needed vertical bar narrows the area before the horizontal test, and a needed horizontal
    // bar shortens it before the final vertical test. Example: client 500x300, no bars, extents
    // 17, no fixed cells, content 400x1000: 1000 > 300 narrows width to 483, 400 <= 483 so no
    // horizontal bar; vertical max 700, page 300.
    if (contentHeight > height)
        width -= extents.width();
    if (contentWidth > width)
        height -= extents.height();
    // Limits are clamped into the int range the bars take.
    const auto limit = [](long long value) { return int(std::clamp<long long>(value, 0, 0x7FFFFFFF)); };
    layout.vertVisible = contentHeight > height;
    layout.vertMaxPos = layout.vertVisible ? limit(contentHeight - height) : 0;
    layout.vertPage = layout.vertVisible ? limit(height) : 0;
    layout.horzVisible = contentWidth > width;
    layout.horzMaxPos = layout.horzVisible ? limit(contentWidth - width) : 0;
    layout.horzPage = layout.horzVisible ? limit(width) : 0;
    return layout;
}

void GridViewport::ResetScrollBars()
{
    // The cache is dropped even when the layout is left as it is below.
    m_topLeftValid = false;
    GridWindow* window = m_grid.GetWindow();
    if (!m_grid.IsDrawingAllowed() || !window || m_clientSize.isEmpty())
        return;
    m_layout = ComputeScrollLayout(window->scrollBarExtents());
    // Positions are clamped again because the new layout may have a lower limit, as when content
    // shrank.
    m_scrollPos.setX(std::clamp(m_scrollPos.x(), 0, GetScrollLimit(SB_HORZ)));
    m_scrollPos.setY(std::clamp(m_scrollPos.y(), 0, GetScrollLimit(SB_VERT)));
    window->applyScrollBars(m_layout, m_scrollPos);
}

bool GridViewport::OnVScroll(int code, int trackPos)
{
    return scroll(SB_VERT, code, trackPos);
}

bool GridViewport::OnHScroll(int code, int trackPos)
{
    return scroll(SB_HORZ, code, trackPos);
}

bool GridViewport::scroll(int bar, int code, int trackPos)
{
    const bool vertical = bar == SB_VERT;
    GridWindow* window = m_grid.GetWindow();
    // Any open edit ends and the title tip hides before the position moves.
    m_grid.EndEditing();
    if (window)
        window->hideTitleTip();

    const int old = GetScrollPos(bar);
    const int limit = GetScrollLimit(bar);
    const CCellID topLeft = GetTopleftNonFixedCell();
    const int first = vertical ? topLeft.row : topLeft.col;
    const int fixed = fixedCount(vertical);
    const int total = count(vertical);
    const auto size = [&](int index) { return extent(vertical, index); };
    // A page is the extent of the scrolling area, never negative.
    const int page = std::max(0, vertical ? m_clientSize.height() - GetFixedRowHeight()
                                          : m_clientSize.width() - GetFixedColumnWidth());
    int position = old;
    switch (code) {
    case SB_LINEDOWN:
        if (old < limit) {
            // A line down moves by the size of the first shown cell, skipping hidden ones, and
            // never past the limit.
            int index = first;
            while (index < total && size(index) == 0)
                ++index;
            if (index < total)
                position = std::min(old + size(index), limit);
        }
        break;
    case SB_LINEUP:
        // A line up moves by the size of the nearest visible scrolling cell before the first
        // shown; it never goes into the fixed cells.
        if (old > 0 && first > fixed) {
            int index = first - 1;
            while (index >= fixed && size(index) == 0)
                --index;
            if (index >= fixed)
                position = std::max(0, old - size(index));
        }
        break;
    case SB_PAGEDOWN:
        position = std::min(old + page, limit);
        break;
    case SB_PAGEUP:
        position = std::max(old - page, 0);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        position = std::clamp(trackPos, 0, limit);
        break;
    case SB_TOP:
        position = 0;
        break;
    case SB_BOTTOM:
        position = limit;
        break;
    // Codes not handled here report no change and do nothing.
    default:
        return false;
    }
    if (position == old)
        return false;
    SetScrollPos(bar, position);
    if (!window)
        return true;
    window->applyScrollBars(m_layout, m_scrollPos);
    if (code == SB_TOP || code == SB_BOTTOM) {
        window->invalidateAll();
    } else if ((code == SB_THUMBTRACK || code == SB_THUMBPOSITION) && GetTopleftNonFixedCell() == topLeft) {
        // The first scrolling cell is the same: nothing to repaint.
    } else if (vertical) {
        // The strip below the fixed rows is invalidated across the full width, since the
        // fixed-column cells of the scrolling rows move as well.
        const int top = GetFixedRowHeight();
        window->invalidate(QRect(0, top, m_clientSize.width(), std::max(0, m_clientSize.height() - top)));
    } else {
        const int left = GetFixedColumnWidth();
        window->invalidate(QRect(left, 0, std::max(0, m_clientSize.width() - left), m_clientSize.height()));
    }
    return true;
}

void GridViewport::EnsureVisible(int row, int col)
{
    if (!m_grid.IsDrawingAllowed() || !m_grid.IsValid(row, col))
        return;
    const CCellRange visible = GetVisibleNonFixedCellRange();
    // Fixed columns and rows never scroll, so only scrolling targets move the view. First, one
    // line step is taken for each visible cell between the shown range and the target.
    if (col >= m_grid.GetFixedColumnCount()) {
        for (int c = visible.GetMaxCol() + 1; c <= col; ++c)
            if (m_grid.GetColumnWidth(c) > 0)
                OnHScroll(SB_LINERIGHT);
        for (int c = col; c < visible.GetMinCol(); ++c)
            if (m_grid.GetColumnWidth(c) > 0)
                OnHScroll(SB_LINELEFT);
    }
    if (row >= m_grid.GetFixedRowCount()) {
        for (int r = visible.GetMaxRow() + 1; r <= row; ++r)
            if (m_grid.GetRowHeight(r) > 0)
                OnVScroll(SB_LINEDOWN);
        for (int r = row; r < visible.GetMinRow(); ++r)
            if (m_grid.GetRowHeight(r) > 0)
                OnVScroll(SB_LINEUP);
    }
    QRect rect;
    // Then it steps on while the cell still runs past the client edge; it stops once the cell
    // starts at the scrolling area's edge, so a cell wider than the area does not loop, and when a
    // step no longer moves.
    while (GetCellRect(row, col, &rect) && rect.right() >= m_clientSize.width() && m_layout.horzVisible &&
           rect.left() > GetFixedColumnWidth()) {
        if (!OnHScroll(SB_LINERIGHT))
            break;
    }
    while (GetCellRect(row, col, &rect) && rect.bottom() >= m_clientSize.height() && m_layout.vertVisible &&
           rect.top() > GetFixedRowHeight()) {
        if (!OnVScroll(SB_LINEDOWN))
            break;
    }
}

bool GridViewport::isOverDivider(bool vertical, QPoint point) const
{
    // Dividers of columns are found in the fixed rows, those of rows in the fixed columns.
    const int across = vertical ? point.x() : point.y();
    // Positions in the scrolling band across the dividers are never over a divider.
    if (across >= int(sumOf(!vertical, 0, fixedCount(!vertical))))
        return false;
    const CCellID cell = GetCellFromPt(point);
    QRect rect;
    if (!m_grid.IsValid(cell) || !GetCellRect(cell.row, cell.col, &rect))
        return false;
    const int range = m_grid.Behaviour().resizeCaptureRange;
    const int position = vertical ? point.y() : point.x();
    const int start = vertical ? rect.top() : rect.left();
    const int end = start + (vertical ? rect.height() : rect.width());
    // Near the cell's far edge is always a hit; near its near edge is a hit only for cells after
    // index 0, which have a divider before them. Example: range 3, cell from 100 of width 50: x
    // 147 to 149 and, past column 0, 100 to 103.
    if (end - position <= range)
        return true;
    return (vertical ? cell.row : cell.col) != 0 && position - start <= range;
}

bool GridViewport::IsOverColumnDivider(QPoint point) const
{
    return isOverDivider(false, point);
}

bool GridViewport::IsOverRowDivider(QPoint point) const
{
    return isOverDivider(true, point);
}
