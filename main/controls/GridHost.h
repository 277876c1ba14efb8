#pragma once

#include "CCellRange.h"
#include "GridBehaviour.h"
#include "GridCommand.h"
#include "Message.h"
#include "WinTypes.h"

#include <QPoint>
#include <QString>

class CGridCellBase;
class GridWindow;

// What a grid's geometry (GridViewport) and input handling (GridInput) ask of the grid that
// owns them: its shape and sizes, its behaviour, its cells, the focus cell and the selection,
// sorting, edits and cell text, the order of rows and columns, its owner's notifications and
// its window. The grid (GridCore) implements it. Rows and columns are 0-based; an index
// outside the grid is refused and changes nothing. GUI thread.
class GridHost
{
public:
    virtual ~GridHost() = default;

    // --- Shape and sizes ---
    virtual int GetRowCount() const = 0;
    virtual int GetColumnCount() const = 0;
    virtual int GetFixedRowCount() const = 0;
    virtual int GetFixedColumnCount() const = 0;
    // In pixels; 0 is a hidden row or column, and what lies outside the grid.
    virtual int GetRowHeight(int row) const = 0;
    virtual int GetColumnWidth(int col) const = 0;
    virtual BOOL SetRowHeight(int row, int height) = 0;
    virtual BOOL SetColumnWidth(int col, int width) = 0;
    virtual BOOL AutoSizeColumn(int col) = 0;
    virtual BOOL AutoSizeRow(int row) = 0;
    BOOL IsValid(int row, int col) const
    {
        return row >= 0 && row < GetRowCount() && col >= 0 && col < GetColumnCount();
    }
    BOOL IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }

    // --- Behaviour and modes ---
    virtual const GridBehaviour& Behaviour() const = 0;
    virtual BOOL GetVirtualMode() const = 0;
    virtual BOOL IsDrawingAllowed() const = 0;

    // --- Cells ---
    // The cell at row, column (nullptr outside the grid); in virtual mode one shared cell.
    virtual CGridCellBase* GetCell(int row, int col) const = 0;

    // --- Focus and selection ---
    virtual CCellID GetFocusCell() const = 0;
    // The focus moves to row, column (-1, -1: none); returns the cell it left.
    virtual CCellID SetFocusedCell(int row, int col) = 0;
    virtual void SelectCellRange(int minRow, int minCol, int maxRow, int maxCol, BOOL paintNow,
                                 BOOL select) = 0;
    virtual void SelectAllCells() = 0;
    virtual void ResetSelectedRange() = 0;
    // Keeps the cells selected now beside the next range (a Ctrl press), or forgets them.
    virtual void RememberSelection() = 0;
    virtual void ForgetRememberedSelection() = 0;
    virtual BOOL IsCellSelected(int row, int col) const = 0;
    // Selects the cell when it is not, and the other way round, and repaints it.
    virtual void ToggleCellSelection(int row, int col) = 0;
    virtual CCellRange GetSelectedCellRange() const = 0;

    // --- Sorting ---
    virtual BOOL SortByColumn(int col, BOOL ascending, LParam data) = 0;
    virtual int GetSortColumn() const = 0;
    virtual BOOL GetSortAscending() const = 0;

    // --- Edits and cell text ---
    // Opens the in-place editor on a cell when editing is allowed.
    virtual void OnEditCell(int row, int col, QPoint point, unsigned nChar) = 0;
    // Ends an open in-place edit (the editor reports its text first).
    virtual void EndEditing() = 0;
    // Empties every selected cell through the edit commit.
    virtual void ClearSelectedText() = 0;
    // The selected cells as text (null with no selection), and text pasted at `target`.
    virtual QString CopyTextFromGrid() = 0;
    virtual BOOL PasteTextToGrid(const CCellID& target, const QString& text, BOOL selectPasted) = 0;
    // Copy, Cut, Paste, SelectAll, AutoSizeColumns and ClearSelection; the others do nothing.
    virtual void RunCommand(GridCommand command) = 0;

    // --- Order of rows and columns ---
    virtual BOOL MoveRowInOrder(int from, int to) = 0;
    virtual BOOL MoveColumnInOrder(int from, int to) = 0;

    // --- Owner and window ---
    // Tells the owner `code` (GridDefs.h) for a cell; its answer.
    virtual LResult SendMessageToParent(int row, int col, int code) const = 0;
    // The window that shows the grid (not owned), or nullptr.
    virtual GridWindow* GetWindow() const = 0;
    virtual void Refresh() = 0;
    virtual void RedrawCell(int row, int col) = 0;
};
