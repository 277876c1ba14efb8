/*
 * Turns the grid window's mouse, wheel, key, timer and drag-and-drop events into calls on the grid
 * (GridHost) and its geometry and scrolling (GridViewport). m_MouseMode drives the work: a left
 * press picks a mode (prepare edit, prepare drag, sizing, or a kind of selection), moves extend
 * it, and the release completes it and sets it back to MOUSE_NOTHING. m_SelectionStartCell anchors
 * every range selection, whether built by mouse, auto-scroll timer or Shift+arrow keys.
 * m_LeftClickDownCell and m_LeftClickDownPoint remember the press, m_sizingIndex and m_sizingStart
 * a resize, and m_CurCol (-1 when none) marks a header column being dragged.
 */
#include "GridInput.h"

#include "CGridCellBase.h"
#include "GridDefs.h"
#include "GridViewport.h"
#include "GridWindow.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <cstdlib>

GridInput::GridInput(GridHost& grid, GridViewport& viewport) : m_grid(grid), m_viewport(viewport) {}

namespace {

// Converts a client point to coordinates inside the cell by subtracting the cell's top-left
// corner, e.g. a cell at (100, 40) and a point (130, 55) give (30, 15). When the viewport gives no
// rectangle for the cell the point is returned unchanged.
QPoint relativeTo(const GridViewport& viewport, const CCellID& cell, QPoint point)
{
    QRect rect;
    if (!viewport.GetCellRect(cell.row, cell.col, &rect))
        return point;
    return point - rect.topLeft();
}

} // namespace

// Sets the hover mode and cursor for a pointer with no press in progress. The column divider is
// tested first, so where both dividers meet column sizing wins.
void GridInput::updateHoverMode(QPoint point)
{
    GridWindow* window = m_grid.GetWindow();
    if (behaviour().columnResize && m_viewport.IsOverColumnDivider(point)) {
        m_MouseMode = MOUSE_OVER_COL_DIVIDE;
        if (window)
            window->setCursorShape(GridCursor::SizeWE);
    } else if (behaviour().rowResize && m_viewport.IsOverRowDivider(point)) {
        m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
        if (window)
            window->setCursorShape(GridCursor::SizeNS);
    } else {
        m_MouseMode = MOUSE_NOTHING;
        // Off the dividers the cell under the pointer chooses the cursor.
        const CCellID id = m_viewport.GetCellFromPt(point);
        // In virtual mode GetCell gives one shared cell, so no cell is asked for its cursor there
        // and the arrow is used.
        CGridCellBase* cell = m_grid.GetVirtualMode() ? nullptr : m_grid.GetCell(id.row, id.col);
        if (cell)
            cell->SetCursorShape();
        else if (window)
            window->setCursorShape(GridCursor::Arrow);
    }
}

void GridInput::OnMouseMove(QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers)
{
    GridWindow* window = m_grid.GetWindow();
    // Outside the client area moves are ignored, except during a drag, which must keep running off
    // the window.
    if (!m_viewport.GetClientRect().contains(point) && m_MouseMode != MOUSE_DRAGGING)
        return;

    // Without the left button held, or after a press that set no mode, the move is a hover: the
    // divider mode and cursor are updated, the cell hears the move in its own coordinates, and a
    // title tip may show.
    if (!(buttons & Qt::LeftButton) || m_MouseMode == MOUSE_NOTHING) {
        updateHoverMode(point);
        if (!m_grid.GetVirtualMode() || behaviour().titleTips) {
            const CCellID id = m_viewport.GetCellFromPt(point);
            if (CGridCellBase* cell = m_grid.GetCell(id.row, id.col)) {
                QRect rect;
                m_viewport.GetCellRect(id.row, id.col, &rect);
                cell->MouseMoved(point - rect.topLeft());
                QRect tipRect = rect;
                // A tip is shown only for a cell with non-empty text that is not being edited and
                // whose GetTooltipRect agrees to give a rectangle.
                if (window && behaviour().titleTips && !cell->GetText().isEmpty() && !cell->IsEditing() &&
                    cell->GetTooltipRect(&tipRect))
                    window->showTitleTip(tipRect, cell->GetTooltipText(), 0, rect, cell->GetFont(),
                                         behaviour().titleTipText, behaviour().titleTipBack);
            }
        }
        return;
    }

    // Every pressed mode below extends from the press; a press outside the grid leaves nothing to
    // extend.
    if (!m_grid.IsValid(m_LeftClickDownCell))
        return;
    switch (m_MouseMode) {
    case MOUSE_SELECT_COL:
    case MOUSE_SELECT_ROW:
    case MOUSE_SELECT_CELLS: {
        const CCellID id = m_viewport.GetCellFromPt(point, m_MouseMode != MOUSE_SELECT_CELLS);
        if (!m_grid.IsValid(id))
            break;
        // Selection is rebuilt only when the pointer reaches a new cell; OnSelecting runs before
        // the focus moves, so the range always spans anchor to pointer.
        if (id != m_grid.GetFocusCell()) {
            OnSelecting(id);
            m_grid.SetFocusedCell(id.row, id.col);
        }
        break;
    }
    case MOUSE_SIZING_COL:
        // While sizing only a 2-pixel tracking line follows the pointer; the new size is applied
        // once, at release, by finishSizing.
        if (window)
            window->setTrackingLine(QRect(point.x(), 0, 2, m_viewport.GetClientSize().height()));
        break;
    case MOUSE_SIZING_ROW:
        if (window)
            window->setTrackingLine(QRect(0, point.y(), m_viewport.GetClientSize().width(), 2));
        break;
    case MOUSE_PREPARE_EDIT:
    case MOUSE_PREPARE_DRAG:
        // Any movement after a press on the focus cell's text or on a selected cell gives up the
        // pending edit or click and starts a drag instead.
        m_MouseMode = MOUSE_PREPARE_DRAG;
        OnBeginDrag();
        break;
    default:
        break;
    }
}

int GridInput::toSize(bool vertical, QPoint point) const
{
    // Finds which row or column a divider at the point resizes, or -1 when the point has no cell
    // rectangle.
    const CCellID cell = m_viewport.GetCellFromPt(point);
    QRect rect;
    if (!m_viewport.GetCellRect(cell.row, cell.col, &rect))
        return -1;
    const auto extent = [&](int index) {
        return vertical ? m_grid.GetRowHeight(index) : m_grid.GetColumnWidth(index);
    };
    const int range = behaviour().resizeCaptureRange;
    const int last = (vertical ? m_grid.GetRowCount() : m_grid.GetColumnCount()) - 1;
    const int position = vertical ? point.y() : point.x();
    int index = vertical ? cell.row : cell.col;
    // Near the cell's start the divider is the one of the cell before it.
    if (position - (vertical ? rect.top() : rect.left()) <= range && index != 0 &&
        !(index == last && extent(index) < range))
        --index;
    // A last row or column narrower than the capture range is hard to hit, so a pointer within
    // range of the visible non-fixed area's far edge picks it.
    if (extent(last) < range) {
        QRect visible;
        m_viewport.GetVisibleNonFixedCellRange(&visible);
        if (std::abs(position - (vertical ? visible.height() : visible.width())) <= range)
            index = last;
    }
    // Unless hidden rows or columns may be pulled open, the index walks back over zero-size ones,
    // so a divider beside column 4 of width 0 resizes column 3.
    if (!(vertical ? behaviour().hiddenRowsUnhide : behaviour().hiddenColumnsUnhide))
        while (index > 0 && extent(index) == 0)
            --index;
    return index;
}

void GridInput::OnLButtonDown(QPoint point, Qt::KeyboardModifiers modifiers)
{
    GridWindow* window = m_grid.GetWindow();
    // The grid takes keyboard focus on any press, even one outside the cells.
    if (window)
        window->takeKeyboardFocus();
    m_LeftClickDownPoint = point;
    // A press never starts as a column drag; only a header press with columnDrag sets m_CurCol
    // below.
    m_CurCol = -1;
    m_LeftClickDownCell = m_viewport.GetCellFromPt(point);
    if (!m_grid.IsValid(m_LeftClickDownCell))
        return;
    const CCellID down = m_LeftClickDownCell;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;

    // Without Shift the press cell becomes the anchor; with Shift the old anchor stays, or the
    // focus cell becomes it when the old one is not a valid cell.
    if (!shift)
        m_SelectionStartCell = down;
    else if (!m_grid.IsValid(m_SelectionStartCell))
        m_SelectionStartCell = m_grid.GetFocusCell();

    // An open editor commits its text before the focus or selection can change.
    m_grid.EndEditing();
    CGridCellBase* cell = m_grid.GetCell(down.row, down.col);
    if (cell)
        cell->ButtonPressed(relativeTo(m_viewport, down, point));

    // A second press on the focus cell's text area, when editing is on and the cell is writable,
    // only prepares an edit: the editor opens at release, and a move in between turns it into a
    // drag.
    if (down == m_grid.GetFocusCell() && !ctrl && cell) {
        QRect textArea;
        if (m_viewport.GetCellRect(down.row, down.col, &textArea) && cell->GetTextArea(&textArea) &&
            textArea.contains(point) && behaviour().editable && !cell->IsReadOnly()) {
            m_MouseMode = MOUSE_PREPARE_EDIT;
            return;
        }
    }

    const bool fixed = down.row < m_grid.GetFixedRowCount() || down.col < m_grid.GetFixedColumnCount();
    // Pressing an unselected cell moves the focus there, or removes it (-1, -1) for a fixed cell;
    // on a divider the focus stays so sizing does not move it.
    if (!m_grid.IsCellSelected(down.row, down.col)) {
        if (m_MouseMode != MOUSE_OVER_ROW_DIVIDE && m_MouseMode != MOUSE_OVER_COL_DIVIDE)
            m_grid.SetFocusedCell(fixed ? -1 : down.row, fixed ? -1 : down.col);
    } else {
        m_grid.SetFocusedCell(down.row, down.col);
        // Ctrl on a selected cell toggles that cell, or in list mode every non-fixed cell of its
        // row, and ends the press.
        if (ctrl) {
            const int first = behaviour().listMode ? m_grid.GetFixedColumnCount() : down.col;
            const int last = behaviour().listMode ? m_grid.GetColumnCount() - 1 : down.col;
            for (int col = first; col <= last; ++col)
                m_grid.ToggleCellSelection(down.row, col);
            return;
        }
        if (behaviour().dragAndDrop)
            m_MouseMode = MOUSE_PREPARE_DRAG;
    }

    // A press that arrives without a prior move still needs the divider test, which sets the hover
    // mode.
    if (m_MouseMode == MOUSE_NOTHING)
        updateHoverMode(point);

    // m_sizingStart is the leading edge of the column being sized, taken from its row-0 origin, so
    // the release position minus it is the new width; a failed lookup abandons sizing.
    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
        m_sizingIndex = toSize(false, point);
        QPoint origin;
        if (m_sizingIndex < 0 || !m_viewport.GetCellOrigin(0, m_sizingIndex, &origin)) {
            m_MouseMode = MOUSE_NOTHING;
            return;
        }
        m_MouseMode = MOUSE_SIZING_COL;
        m_sizingStart = origin.x();
        if (window)
            window->setTrackingLine(QRect(point.x(), 0, 2, m_viewport.GetClientSize().height()));
        return;
    }
    if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
        m_sizingIndex = toSize(true, point);
        QPoint origin;
        if (m_sizingIndex < 0 || !m_viewport.GetCellOrigin(m_sizingIndex, 0, &origin)) {
            m_MouseMode = MOUSE_NOTHING;
            return;
        }
        m_MouseMode = MOUSE_SIZING_ROW;
        m_sizingStart = origin.y();
        if (window)
            window->setTrackingLine(QRect(0, point.y(), m_viewport.GetClientSize().width(), 2));
        return;
    }
    // A pending drag leaves the selection untouched until the pointer moves or the button is
    // released.
    if (m_MouseMode == MOUSE_PREPARE_DRAG)
        return;

    m_grid.SendMessageToParent(down.row, down.col, GVN_SELCHANGING);
    // With Ctrl the cells selected now are kept beside the range about to be built; without it
    // they are forgotten.
    if (ctrl)
        m_grid.RememberSelection();
    else
        m_grid.ForgetRememberedSelection();

    if (down.row < m_grid.GetFixedRowCount()) {
        if (behaviour().sortOnHeaderPress) {
            if (window)
                window->setWaitCursor(true);
            // A press on the sort column reverses its direction; a press on any other column sorts
            // it ascending. The wait cursor covers only the sort.
            const bool ascending = down.col == m_grid.GetSortColumn() ? !m_grid.GetSortAscending() : true;
            m_grid.SortByColumn(down.col, ascending, 0);
            m_grid.Refresh();
            if (window)
                window->setWaitCursor(false);
        }
        if (behaviour().fixedRowSelection) {
            m_MouseMode = down.col < m_grid.GetFixedColumnCount() ? MOUSE_SELECT_ALL : MOUSE_SELECT_COL;
            OnSelecting(down);
        }
        // Column drag is set after fixed-row selection and so overrides its mode: the selection is
        // dropped and the pressed column is remembered for OnDragOver and OnDrop.
        if (behaviour().columnDrag && down.col >= m_grid.GetFixedColumnCount()) {
            m_grid.ResetSelectedRange();
            m_MouseMode = MOUSE_PREPARE_DRAG;
            m_CurCol = down.col;
        }
    } else if (down.col < m_grid.GetFixedColumnCount()) {
        if (behaviour().fixedColumnSelection) {
            m_MouseMode = down.row < m_grid.GetFixedRowCount() ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROW;
            OnSelecting(down);
        }
    } else {
        // In data cells the auto-scroll timer starts, so holding the pointer past an edge keeps
        // extending the selection through OnTimer.
        m_MouseMode = behaviour().listMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
        OnSelecting(down);
        if (window)
            window->startAutoScrollTimer(behaviour().autoScrollPeriod);
    }
}

void GridInput::OnSelecting(const CCellID& cell)
{
    // Builds the selection from m_SelectionStartCell to the given cell according to m_MouseMode;
    // it does nothing when selection is off or the cell is outside the grid.
    if (!behaviour().selectable || !m_grid.IsValid(cell))
        return;
    const CCellID start = m_SelectionStartCell;
    const int fixedRows = m_grid.GetFixedRowCount();
    const int fixedCols = m_grid.GetFixedColumnCount();
    const int lastRow = m_grid.GetRowCount() - 1;
    const int lastCol = m_grid.GetColumnCount() - 1;
    switch (m_MouseMode) {
    case MOUSE_SELECT_ALL:
        m_grid.SelectAllCells();
        break;
    case MOUSE_SELECT_COL: {
        if (!m_grid.IsValid(start))
            return;
        const bool single = behaviour().singleColSelection;
        const int first = single ? cell.col : std::min(start.col, cell.col);
        const int last = single ? cell.col : std::max(start.col, cell.col);
        // Column mode selects only non-fixed rows of the columns between anchor and pointer, or
        // just the pointer's column with single column selection.
        m_grid.SelectCellRange(fixedRows, first, lastRow, last, 1, 1);
        break;
    }
    case MOUSE_SELECT_ROW: {
        if (!m_grid.IsValid(start))
            return;
        // Single-row selection counts only in list mode; otherwise the rows between anchor and
        // pointer are taken, across all non-fixed columns.
        const bool single = behaviour().listMode && behaviour().singleRowSelection;
        const int first = single ? cell.row : std::min(start.row, cell.row);
        const int last = single ? cell.row : std::max(start.row, cell.row);
        m_grid.SelectCellRange(first, fixedCols, last, lastCol, 1, 1);
        break;
    }
    case MOUSE_SELECT_CELLS:
        // An anchor in the fixed rows or columns yields no cell range. Example with one fixed row
        // and column: anchor (3, 2) and cell (1, 5) select rows 1 to 3, columns 2 to 5.
        if (!m_grid.IsValid(start) || start.row < fixedRows || start.col < fixedCols)
            return;
        m_grid.SelectCellRange(std::min(start.row, cell.row), std::min(start.col, cell.col),
                               std::max(start.row, cell.row), std::max(start.col, cell.col), 1, 1);
        break;
    default:
        break;
    }
}

void GridInput::OnLButtonUp(QPoint point, Qt::KeyboardModifiers)
{
    GridWindow* window = m_grid.GetWindow();
    if (window)
        window->stopAutoScrollTimer();
    const CCellID focus = m_grid.GetFocusCell();

    switch (m_MouseMode) {
    // The pending edit opens on the focus cell with the release point in cell coordinates and
    // VK_LBUTTON as the key.
    case MOUSE_PREPARE_EDIT:
        m_MouseMode = MOUSE_NOTHING;
        m_grid.OnEditCell(focus.row, focus.col, relativeTo(m_viewport, focus, point), VK_LBUTTON);
        break;
    // A pending drag that never moved is a plain click on a selected cell: the cell and the owner
    // hear the click, and the selection range is reset between a SELCHANGING and a SELCHANGED
    // notice.
    case MOUSE_PREPARE_DRAG:
        if (CGridCellBase* cell = m_grid.GetCell(focus.row, focus.col))
            cell->Clicked(relativeTo(m_viewport, focus, point));
        m_grid.SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, NM_CLICK);
        m_grid.SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, GVN_SELCHANGING);
        m_grid.ResetSelectedRange();
        m_grid.SendMessageToParent(focus.row, focus.col, GVN_SELCHANGED);
        break;
    case MOUSE_SIZING_COL:
    case MOUSE_SIZING_ROW:
        finishSizing(point);
        break;
    // A finished selection is reported before the click, the reverse of the order used for pending
    // drags above.
    case MOUSE_SELECT_ALL:
    case MOUSE_SELECT_COL:
    case MOUSE_SELECT_ROW:
    case MOUSE_SELECT_CELLS:
        m_grid.SendMessageToParent(focus.row, focus.col, GVN_SELCHANGED);
        if (CGridCellBase* cell = m_grid.GetCell(focus.row, focus.col))
            cell->Clicked(relativeTo(m_viewport, focus, point));
        m_grid.SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, NM_CLICK);
        break;
    default:
        break;
    }

    // Every release ends the mouse mode and restores the arrow cursor, whatever mode it ended.
    m_MouseMode = MOUSE_NOTHING;
    if (window)
        window->setCursorShape(GridCursor::Arrow);
    if (m_grid.IsValid(m_LeftClickDownCell) && window)
        window->postCommand();
    // The pointer may still rest on a divider, ready for a double click there.
    if (m_viewport.GetClientRect().contains(point))
        updateHoverMode(point);
}

void GridInput::finishSizing(QPoint point)
{
    GridWindow* window = m_grid.GetWindow();
    // The tracking line is removed first, even when the size is left as it was.
    if (window)
        window->setTrackingLine(QRect());
    const bool column = m_MouseMode == MOUSE_SIZING_COL;
    // A release at the press point, or at (0, 0), changes no size.
    if (point == m_LeftClickDownPoint || point == QPoint(0, 0))
        return;
    const int position = column ? point.x() : point.y();
    const bool mayHide = column ? behaviour().columnsMayHide : behaviour().rowsMayHide;
    // Example: the column's left edge is at 120 and the release at x 95; -25 becomes 1, or 0 (a
    // hidden column) when columns may hide.
    const int size = std::max(position - m_sizingStart, mayHide ? 0 : 1);
    if (column)
        m_grid.SetColumnWidth(m_sizingIndex, size);
    else
        m_grid.SetRowHeight(m_sizingIndex, size);
    // The total extent changed, so the scroll ranges are recomputed before the repaint.
    m_viewport.ResetScrollBars();
    m_grid.Refresh();
}

void GridInput::OnLButtonDblClk(QPoint point, Qt::KeyboardModifiers)
{
    // The mode here comes from the hover update that ran at the preceding release, so a double
    // click on a divider auto-sizes the row or column that toSize finds.
    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
        const int col = toSize(false, point);
        if (col >= 0) {
            m_grid.AutoSizeColumn(col);
            m_grid.Refresh();
        }
        return;
    }
    if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
        const int row = toSize(true, point);
        if (row >= 0) {
            m_grid.AutoSizeRow(row);
            m_grid.Refresh();
        }
        return;
    }
    const CCellID cell = m_viewport.GetCellFromPt(point);
    if (!m_grid.IsValid(cell))
        return;
    CGridCellBase* target = m_grid.GetCell(cell.row, cell.col);
    const bool fixed = cell.row < m_grid.GetFixedRowCount() || cell.col < m_grid.GetFixedColumnCount();
    QRect textArea;
    // The editor opens only on a non-fixed cell, with a valid focus cell, when the point lies
    // inside the cell's text area.
    if (!fixed && target && m_grid.IsValid(m_grid.GetFocusCell()) &&
        m_viewport.GetCellRect(cell.row, cell.col, &textArea) && target->GetTextArea(&textArea) &&
        textArea.contains(point))
        m_grid.OnEditCell(cell.row, cell.col, relativeTo(m_viewport, cell, point), VK_LBUTTON);
    // The cell and the owner hear the double click whether or not an edit opened.
    if (target)
        target->DoubleClicked(relativeTo(m_viewport, cell, point));
    m_grid.SendMessageToParent(cell.row, cell.col, NM_DBLCLK);
}

void GridInput::OnRButtonUp(QPoint point, Qt::KeyboardModifiers)
{
    // A right click outside the grid tells the owner with (-1, -1); inside, the focus moves to the
    // cell without touching the selection.
    m_grid.EndEditing();
    const CCellID cell = m_viewport.GetCellFromPt(point);
    if (!m_grid.IsValid(cell)) {
        m_grid.SendMessageToParent(-1, -1, NM_RCLICK);
        return;
    }
    m_grid.SetFocusedCell(cell.row, cell.col);
    if (CGridCellBase* target = m_grid.GetCell(cell.row, cell.col))
        target->RightClicked(relativeTo(m_viewport, cell, point));
    m_grid.SendMessageToParent(cell.row, cell.col, NM_RCLICK);
}

void GridInput::OnCaptureChanged()
{
    // Losing the mouse capture stops auto-scrolling; only the dragging mode is cleared, other
    // modes wait for the next release.
    if (GridWindow* window = m_grid.GetWindow())
        window->stopAutoScrollTimer();
    if (m_MouseMode == MOUSE_DRAGGING)
        m_MouseMode = MOUSE_NOTHING;
}

void GridInput::OnTimer(int id)
{
    GridWindow* window = m_grid.GetWindow();
    // Ticks of any other timer, or with no window, are ignored.
    if (id != GRID_AUTOSCROLL_TIMER || !window)
        return;
    const QPoint point = window->cursorPosition();
    const QSize client = m_viewport.GetClientSize();
    const int fixedHeight = m_viewport.GetFixedRowHeight();
    const int fixedWidth = m_viewport.GetFixedColumnWidth();
    // The clamped coordinates keep the cell lookup in the same row or column while the pointer is
    // off the window.
    const int x = std::clamp(point.x(), 0, std::max(0, client.width() - 1));
    const int y = std::clamp(point.y(), 0, std::max(0, client.height() - 1));
    // Each tick moves one line past the edge and takes the selection and the focus to the
    // cell now at the edge, as a mouse move there would.
    const auto growTo = [this](QPoint at) {
        const CCellID cell = m_viewport.GetCellFromPt(at);
        if (!m_grid.IsValid(cell))
            return;
        OnSelecting(cell);
        m_grid.SetFocusedCell(cell.row, cell.col);
    };
    // Above means inside the fixed rows as well as above the window, since those rows never
    // scroll. The horizontal test runs separately, so a corner position steps both ways.
    if (point.y() > client.height() - 1) {
        // During a mouse selection m_MouseMode is a select mode, so the key step in moveFocus
        // leaves the selection alone and only moves the focus and scrolls; growTo then extends the
        // range.
        OnKeyDown(VK_DOWN, Qt::NoModifier);
        growTo(QPoint(x, client.height() - 1));
    } else if (point.y() < fixedHeight) {
        OnKeyDown(VK_UP, Qt::NoModifier);
        growTo(QPoint(x, fixedHeight + 1));
    }
    if (point.x() > client.width() - 1) {
        OnKeyDown(VK_RIGHT, Qt::NoModifier);
        growTo(QPoint(client.width() - 1, y));
    } else if (point.x() < fixedWidth) {
        OnKeyDown(VK_LEFT, Qt::NoModifier);
        growTo(QPoint(fixedWidth + 1, y));
    }
}

void GridInput::OnMouseWheel(int delta)
{
    const unsigned lines = behaviour().wheelLines;
    long long count;
    int up;
    int down;
    // A wheel notch is 120 units of delta. In page mode each whole notch scrolls a page, so a half
    // notch (60) does nothing.
    if (lines == WHEEL_PAGESCROLL) {
        count = delta / 120;
        up = SB_PAGEUP;
        down = SB_PAGEDOWN;
    } else {
        // The product is taken in 64 bits so a large lines-per-notch value cannot overflow.
        // Example: delta 240 with 3 lines gives 6 line-up scrolls; a positive delta scrolls up.
        count = (long long)delta * lines / 120;
        up = SB_LINEUP;
        down = SB_LINEDOWN;
    }
    // Once the position stops changing, further scrolls do nothing.
    for (long long i = 0; i < std::llabs(count); ++i)
        if (!m_viewport.OnVScroll(count > 0 ? up : down))
            break;
}

bool GridInput::WantsTab(Qt::KeyboardModifiers modifiers) const
{
    // The grid keeps the Tab key when it handles tabs and Ctrl is not held.
    return behaviour().handleTabKey && !(modifiers & Qt::ControlModifier);
}

// --- Keys ---

void GridInput::OnKeyDown(unsigned key, Qt::KeyboardModifiers modifiers)
{
    const CCellID focus = m_grid.GetFocusCell();
    // Without a valid focus cell no key does anything, including the commands below.
    if (!m_grid.IsValid(focus))
        return;
    // A key first maps to a command; only keys that are not commands move the focus.
    const GridCommand command = GridKeyMap::commandFor(key, modifiers, behaviour().tabLeavesGrid);
    if (command != GridCommand::None) {
        runCommand(command, focus);
        return;
    }
    // pageRows is how far the page scroll actually moved the top row, so the focus moves with the
    // view and by 0 at the last page.
    const int pageRows = scrollBeforeMove(key, modifiers & Qt::ControlModifier);
    const GridKeyMap::Move move = GridKeyMap::nextCell(key, modifiers, focus, keyShape(), pageRows);
    if (move.cell != focus)
        moveFocus(key, modifiers & Qt::ShiftModifier, move);
}

void GridInput::runCommand(GridCommand command, const CCellID& focus)
{
    switch (command) {
    case GridCommand::EditFocusCell:
        // (-1, -1) and character 0 open the editor with no pointer position and no typed
        // character.
        m_grid.OnEditCell(focus.row, focus.col, QPoint(-1, -1), 0);
        break;
    case GridCommand::NextControl:
        if (GridWindow* window = m_grid.GetWindow())
            window->moveToNextControl(false);
        break;
    default:
        m_grid.RunCommand(command);
        break;
    }
}

// Scrolls the view first for paging and Home/End keys and returns the row change a page scroll
// made. Example: top non-fixed row 10 before and 25 after Page Down gives 15.
int GridInput::scrollBeforeMove(unsigned key, bool ctrl)
{
    switch (key) {
    case VK_NEXT:
    case VK_PRIOR: {
        const int before = m_viewport.GetTopleftNonFixedCell().row;
        m_viewport.OnVScroll(key == VK_NEXT ? SB_PAGEDOWN : SB_PAGEUP);
        return m_viewport.GetTopleftNonFixedCell().row - before;
    }
    case VK_HOME:
        // Home and End scroll to the left or right end; with Ctrl they also scroll to the top or
        // bottom.
        m_viewport.OnHScroll(SB_LEFT);
        if (ctrl)
            m_viewport.OnVScroll(SB_TOP);
        return 0;
    case VK_END:
        m_viewport.OnHScroll(SB_RIGHT);
        if (ctrl)
            m_viewport.OnVScroll(SB_BOTTOM);
        return 0;
    default:
        return 0;
    }
}

GridKeyMap::Shape GridInput::keyShape() const
{
    // Describes the grid to GridKeyMap; the lambdas capture this, so the shape must not outlive
    // this object. Zero-size rows and columns are reported as not shown.
    GridKeyMap::Shape shape;
    shape.rows = m_grid.GetRowCount();
    shape.cols = m_grid.GetColumnCount();
    shape.fixedRows = m_grid.GetFixedRowCount();
    shape.fixedCols = m_grid.GetFixedColumnCount();
    shape.rowShown = [this](int row) { return m_grid.GetRowHeight(row) > 0; };
    shape.colShown = [this](int col) { return m_grid.GetColumnWidth(col) > 0; };
    return shape;
}

void GridInput::moveFocus(unsigned key, bool shift, const GridKeyMap::Move& move)
{
    const CCellID next = move.cell;
    // Keys set the selection only while no mouse mode runs. Example: anchor (2, 2) and Shift+Down
    // to (3, 2) select rows 2 to 3 of column 2.
    if (m_MouseMode == MOUSE_NOTHING) {
        m_grid.ForgetRememberedSelection();
        // Tab counts as without Shift: the selection starts anew at each cell it reaches.
        if (!shift || key == VK_TAB)
            m_SelectionStartCell = next;
        m_grid.SendMessageToParent(next.row, next.col, GVN_SELCHANGING);
        // The mode is switched to a select mode only for the OnSelecting call, which reads it, and
        // then set back.
        m_MouseMode = behaviour().listMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
        OnSelecting(next);
        m_MouseMode = MOUSE_NOTHING;
        m_grid.SendMessageToParent(next.row, next.col, GVN_SELCHANGED);
    }
    m_grid.SetFocusedCell(next.row, next.col);
    // A target off screen first scrolls one step in the key's direction; EnsureVisible then
    // finishes bringing it into view.
    if (!m_viewport.IsCellVisible(next.row, next.col)) {
        scrollTowards(key, shift, move.wrapped);
        m_grid.Refresh();
    }
    m_viewport.EnsureVisible(next.row, next.col);
}

void GridInput::scrollTowards(unsigned key, bool shift, bool wrapped)
{
    switch (key) {
    case VK_RIGHT:
        m_viewport.OnHScroll(SB_LINERIGHT);
        break;
    case VK_LEFT:
        m_viewport.OnHScroll(SB_LINELEFT);
        break;
    case VK_DOWN:
        m_viewport.OnVScroll(SB_LINEDOWN);
        break;
    case VK_UP:
        m_viewport.OnVScroll(SB_LINEUP);
        break;
    case VK_TAB:
        // A Tab that wrapped to the next row scrolls down a line and back to the far left;
        // Shift+Tab that wrapped scrolls up a line and to the far right.
        if (!shift && wrapped) {
            m_viewport.OnVScroll(SB_LINEDOWN);
            m_viewport.ScrollTo(SB_HORZ, 0);
        } else if (!shift) {
            m_viewport.OnHScroll(SB_LINERIGHT);
        } else if (wrapped) {
            m_viewport.OnVScroll(SB_LINEUP);
            m_viewport.ScrollTo(SB_HORZ, m_viewport.GetScrollLimit(SB_HORZ));
        } else {
            m_viewport.OnHScroll(SB_LINELEFT);
        }
        break;
    default:
        break;
    }
}

void GridInput::OnChar(unsigned character, Qt::KeyboardModifiers modifiers)
{
    // A typed character opens the editor on the focus cell with that character. It is ignored with
    // Ctrl, during any mouse mode and for Escape.
    if ((modifiers & Qt::ControlModifier) || m_MouseMode != MOUSE_NOTHING || character == VK_ESCAPE)
        return;
    // Tab reaches OnKeyDown as a navigation key when the grid handles tabs, so it must not open an
    // editor here.
    if (character == VK_TAB && behaviour().handleTabKey)
        return;
    const CCellID focus = m_grid.GetFocusCell();
    m_grid.OnEditCell(focus.row, focus.col, QPoint(-1, -1), character);
}

void GridInput::ContinueAfterEdit(unsigned key)
{
    // The key that ended an edit moves the focus as it would outside an editor, then reopens the
    // editor on the new focus cell; with tabLeavesGrid a Tab only moves.
    if (key == VK_TAB && behaviour().tabLeavesGrid) {
        OnKeyDown(key, Qt::NoModifier);
        return;
    }
    OnKeyDown(key, Qt::NoModifier);
    const CCellID focus = m_grid.GetFocusCell();
    m_grid.OnEditCell(focus.row, focus.col, QPoint(-1, -1), key);
}

// --- Drag and drop ---

void GridInput::OnBeginDrag()
{
    // A header column drag carries no text; a cell drag needs drag-and-drop on and a selection
    // that copies to non-null text.
    const bool columnDrag = m_CurCol >= 0;
    if (!behaviour().dragAndDrop && !columnDrag)
        return;
    QString text;
    if (!columnDrag) {
        text = m_grid.CopyTextFromGrid();
        if (text.isNull())
            return;
    }
    const CCellID topLeft = m_grid.GetSelectedCellRange().GetTopLeft();
    m_grid.SendMessageToParent(topLeft.row, topLeft.col, GVN_BEGINDRAG);
    // The dragging mode lets moves outside the client area through OnMouseMove while the drag
    // runs.
    m_MouseMode = MOUSE_DRAGGING;
    GridWindow* window = m_grid.GetWindow();
    const int effect = window ? window->doDragDrop(text) : DROPEFFECT_NONE;
    // A move outcome empties the source cells; a column drag never clears text.
    if (effect == DROPEFFECT_MOVE && !columnDrag)
        m_grid.ClearSelectedText();
    m_MouseMode = MOUSE_NOTHING;
    m_CurCol = -1;
}

void GridInput::setDropTarget(const CCellID& cell)
{
    // Keeps at most one cell drop-highlighted: the old one loses the bit and is redrawn, the new
    // one gains it. CCellID() is passed to remove the highlight.
    if (cell == m_LastDragOverCell)
        return;
    if (CGridCellBase* old = m_grid.GetCell(m_LastDragOverCell.row, m_LastDragOverCell.col)) {
        old->SetState(old->GetState() & ~GVIS_DROPHILITED);
        m_grid.RedrawCell(m_LastDragOverCell.row, m_LastDragOverCell.col);
    }
    if (CGridCellBase* target = m_grid.GetCell(cell.row, cell.col)) {
        target->SetState(target->GetState() | GVIS_DROPHILITED);
        m_grid.RedrawCell(cell.row, cell.col);
    }
    m_LastDragOverCell = cell;
}

int GridInput::OnDragEnter(bool hasText, QPoint point, Qt::KeyboardModifiers modifiers)
{
    return OnDragOver(hasText, point, modifiers);
}

int GridInput::OnDragOver(bool hasText, QPoint point, Qt::KeyboardModifiers modifiers)
{
    const bool columnDrag = m_CurCol >= 0;
    // A column drag accepts only non-fixed header cells; a text drag needs drag-and-drop, text on
    // offer, editing on and a writable target cell. Ctrl makes the drop a copy, otherwise a move.
    const CCellID cell = m_viewport.GetCellFromPt(point, columnDrag);
    bool accepted;
    if (columnDrag) {
        accepted = m_grid.IsValid(cell) && cell.row < m_grid.GetFixedRowCount() &&
                   cell.col >= m_grid.GetFixedColumnCount();
    } else {
        const CGridCellBase* target = m_grid.GetCell(cell.row, cell.col);
        accepted =
            behaviour().dragAndDrop && hasText && target && behaviour().editable && !target->IsReadOnly();
    }
    if (!accepted) {
        setDropTarget(CCellID());
        return DROPEFFECT_NONE;
    }
    setDropTarget(cell);
    return (modifiers & Qt::ControlModifier) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

void GridInput::OnDragLeave()
{
    setDropTarget(CCellID());
}

BOOL GridInput::OnDrop(const QString* text, QPoint point)
{
    // The drop ends any mouse mode and removes the highlight before anything is decided.
    m_MouseMode = MOUSE_NOTHING;
    setDropTarget(CCellID());
    const bool columnDrag = m_CurCol >= 0;
    const CCellID cell = m_viewport.GetCellFromPt(point, columnDrag);
    if (columnDrag) {
        // A column dropped on another non-fixed header cell moves there in the column order; the
        // result tells whether it moved.
        const bool onHeader = m_grid.IsValid(cell) && cell.row < m_grid.GetFixedRowCount() &&
                              cell.col >= m_grid.GetFixedColumnCount() && cell.col != m_CurCol;
        if (onHeader)
            m_grid.MoveColumnInOrder(m_CurCol, cell.col);
        m_grid.Refresh();
        return onHeader;
    }
    if (!m_grid.IsValid(cell))
        return 0;
    // In row-drag mode the pressed row moves to the drop row; otherwise the text is pasted at the
    // drop cell, without selecting what was pasted.
    if (behaviour().dragRowMode) {
        m_grid.MoveRowInOrder(m_LeftClickDownCell.row, cell.row);
    } else {
        const CGridCellBase* target = m_grid.GetCell(cell.row, cell.col);
        if (text && behaviour().editable && target && !target->IsReadOnly()) {
            m_grid.PasteTextToGrid(cell, *text, 0);
            m_grid.ResetSelectedRange();
        }
    }
    m_grid.Refresh();
    return 1;
}
