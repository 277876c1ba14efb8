#pragma once

#include "CCellID.h"
#include "GridCommand.h"

#include <Qt>

#include <functional>

// What a key pressed on a grid does, apart from the grid itself: the command it runs, or the
// cell the focus moves to. Keys are the codes of VirtualKeys.h. Pure functions.
namespace GridKeyMap {

// The rows and columns as the keys see them. A row or column that is not shown (height or
// width 0) is skipped; fixed ones are never entered.
struct Shape
{
    int rows = 0;
    int cols = 0;
    int fixedRows = 0;
    int fixedCols = 0;
    std::function<bool(int row)> rowShown;
    std::function<bool(int col)> colShown;
};

// The cell a key chooses; the focus cell itself when the key moves nothing.
struct Move
{
    CCellID cell;
    // Tab went on to the first column of the next row, or Shift+Tab back to the last column
    // of the previous one.
    bool wrapped = false;
};

// The command of `key` with `modifiers` (GridCommand::None for a key that moves the focus or
// does nothing). `tabLeavesGrid`: Tab without Shift moves to the dialog's next control.
GridCommand commandFor(unsigned key, Qt::KeyboardModifiers modifiers, bool tabLeavesGrid);

// The cell that `key` moves the focus to from `focus`. Page Down and Page Up scroll first:
// `pageRows` is how many rows the first scrolling row moved then (negative upwards).
Move nextCell(unsigned key, Qt::KeyboardModifiers modifiers, const CCellID& focus, const Shape& shape,
              int pageRows = 0);

} // namespace GridKeyMap
