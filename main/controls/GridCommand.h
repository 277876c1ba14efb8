#pragma once

// What a key does to a grid besides moving its focus cell.
enum class GridCommand
{
    None,
    Copy,            // the selected cells to the clipboard
    Cut,             // copied, then emptied
    Paste,           // the clipboard's text at the selection
    SelectAll,       // every scrolling cell
    AutoSizeColumns, // every shown column to its widest cell
    ClearSelection,  // the selected cells emptied
    EditFocusCell,   // the in-place editor on the focus cell
    NextControl,     // Tab leaves the grid for the dialog's next control
};
