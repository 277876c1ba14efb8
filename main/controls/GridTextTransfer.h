#pragma once

#include "CCellID.h"

#include <QString>

class GridCore;

// The grid's text form of its cells, for the clipboard and for drags: tabs between the cells
// of a row, "\r\n" between rows. GUI thread.
namespace GridTextTransfer {

// The selected cells, over the smallest rectangle holding all of them: an unselected cell
// inside it gives an empty field; hidden rows and columns are left out. A null string when
// nothing is selected.
QString copyText(GridCore& grid);

// Writes `text` from `target` on through the grid's edit commit: lines to the following
// visible rows, fields (split at tabs and commas, trimmed) to the following visible columns.
// What lies beyond the last row or column is dropped; a line end at the very end of the text
// does not start another line. With `selectPasted` the written block becomes the selection.
// False when nothing could be pasted (no editing, target missing or read-only).
bool pasteText(GridCore& grid, const CCellID& target, const QString& text, bool selectPasted);

} // namespace GridTextTransfer
