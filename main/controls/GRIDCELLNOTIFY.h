#pragma once

#include "CCellRange.h"
#include "Message.h"
#include "WinTypes.h"

#include <QString>

#include <cstdint>

class GridCore;

// The head of every record the grid sends its owner: the grid that sends it (not owned),
// its control id and the notification code (GridDefs.h).
struct GridNotifyHeader
{
    GridCore* hwndFrom = nullptr;
    unsigned idFrom = 0;
    int code = 0;
};

// The record of a cell notification, and of a display-information request in virtual mode.
// `mask` tells which of the value fields are filled (GVIF_ flags).
struct GRIDCELLNOTIFY
{
    GridNotifyHeader hdr;
    int iRow = -1;
    int iColumn = -1;
    unsigned mask = 0;
    std::uint32_t nState = 0;
    std::uint32_t nFormat = 0;
    int iImage = -1;
    COLORREF crBkClr = 0xFF000000u;
    COLORREF crFgClr = 0xFF000000u;
    LParam lParam = 0;
    LOGFONTW lfFont;
    unsigned nMargin = 0;
    QString strText;
};

using GV_DISPINFO = GRIDCELLNOTIFY;

// The range of cells about to be painted or copied in virtual mode (all -1 afterwards).
struct GV_CACHEHINT
{
    GridNotifyHeader hdr;
    CCellRange range;
};
