#pragma once

#include "SystemColours.h"
#include "WinTypes.h"

// How a grid answers the mouse and the keyboard: selecting, editing, sizing rows and columns,
// Tab, drags, the wheel, the auto-scroll timer and title tips. Each field is one of the
// grid's settings, with its value after construction.
struct GridBehaviour
{
    bool editable = true;             // in-place editing, paste, cut and drop change cells
    bool selectable = true;           // no cell is ever selected when off
    bool fixedColumnSelection = true; // a press in a fixed column selects rows
    bool fixedRowSelection = true;    // a press in a fixed row selects columns
    bool listMode = false;            // presses and keys select whole rows
    bool singleRowSelection = false;  // with list mode, only the pressed row
    bool singleColSelection = false;  // column selection takes only the pressed column
    bool sortOnHeaderPress = false;
    bool titleTips = true;
    bool handleTabKey = true;   // Tab moves between cells
    bool tabLeavesGrid = false; // Tab moves to the dialog's next control
    bool rowResize = true;
    bool columnResize = true;
    bool rowsMayHide = true; // a row dragged smaller becomes hidden rather than 1 pixel
    bool columnsMayHide = true;
    bool hiddenRowsUnhide = true; // hidden rows can be dragged open
    bool hiddenColumnsUnhide = true;
    int resizeCaptureRange = 3; // pixels either side of a divider
    bool dragAndDrop = false;   // of cell text
    bool columnDrag = false;    // columns reordered by dragging their headers
    bool dragRowMode = true;    // a drop moves the pressed row in the row order
    int autoScrollPeriod = 25;  // milliseconds
    unsigned wheelLines = 3;    // lines per wheel notch; WHEEL_PAGESCROLL: a page
    COLORREF titleTipText = CLR_DEFAULT;
    COLORREF titleTipBack = CLR_DEFAULT;
};
