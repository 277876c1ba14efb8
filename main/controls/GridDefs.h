#pragma once

#include <cstdint>

// Constants of the grid control: cell state bits, grid-line styles, notification codes,
// item masks, mouse modes and scroll codes. The values are the ones the table editing
// dialog and the grid's own records carry.

// Cell state bits (one 32-bit word per cell).
constexpr std::uint32_t GVIS_FOCUSED = 0x01;
constexpr std::uint32_t GVIS_SELECTED = 0x02;
constexpr std::uint32_t GVIS_DROPHILITED = 0x04;
constexpr std::uint32_t GVIS_READONLY = 0x08;
constexpr std::uint32_t GVIS_FIXED = 0x10;
constexpr std::uint32_t GVIS_FIXEDROW = 0x20;
constexpr std::uint32_t GVIS_FIXEDCOL = 0x40;
constexpr std::uint32_t GVIS_MODIFIED = 0x80;

// Grid lines.
constexpr int GVL_NONE = 0;
constexpr int GVL_HORZ = 1;
constexpr int GVL_VERT = 2;
constexpr int GVL_BOTH = 3;

// Auto-size scope: which rows take part in sizing a column.
constexpr int GVS_HEADER = 1;
constexpr int GVS_DATA = 2;
constexpr int GVS_BOTH = 3;

// Fields of a cell record that are filled (GRIDCELLNOTIFY::mask).
constexpr unsigned GVIF_TEXT = 0x01;
constexpr unsigned GVIF_IMAGE = 0x02;
constexpr unsigned GVIF_PARAM = 0x04;
constexpr unsigned GVIF_STATE = 0x08;
constexpr unsigned GVIF_BKCLR = 0x10;
constexpr unsigned GVIF_FGCLR = 0x20;
constexpr unsigned GVIF_FORMAT = 0x40;
constexpr unsigned GVIF_FONT = 0x80;
constexpr unsigned GVIF_MARGIN = 0x100;
constexpr unsigned GVIF_ALL = 0xFFFFFFFFu;

// Notification codes sent to the grid's owner.
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int NM_RCLICK = -5;
constexpr int GVN_SELCHANGING = -100;
constexpr int GVN_SELCHANGED = -101;
constexpr int GVN_BEGINDRAG = -109;
constexpr int GVN_ODCACHEHINT = -113;
constexpr int GVN_BEGINLABELEDIT = -175;
constexpr int GVN_ENDLABELEDIT = -176;
constexpr int GVN_GETDISPINFO = -177;

// Control id of the in-place editor and of the auto-scroll timer.
constexpr unsigned IDC_INPLACE_EDIT = 8;
constexpr int GRID_AUTOSCROLL_TIMER = 513;

// Mouse modes of the grid's input handling.
enum GridMouseMode : int
{
    MOUSE_NOTHING = 0,
    MOUSE_SELECT_ALL = 1,
    MOUSE_SELECT_COL = 2,
    MOUSE_SELECT_ROW = 3,
    MOUSE_SELECT_CELLS = 4,
    MOUSE_OVER_ROW_DIVIDE = 6,
    MOUSE_SIZING_ROW = 7,
    MOUSE_OVER_COL_DIVIDE = 8,
    MOUSE_SIZING_COL = 9,
    MOUSE_PREPARE_EDIT = 10,
    MOUSE_PREPARE_DRAG = 11,
    MOUSE_DRAGGING = 12,
};

// Scroll bars and scroll codes.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

// Outcomes of a drag.
constexpr int DROPEFFECT_NONE = 0;
constexpr int DROPEFFECT_COPY = 1;
constexpr int DROPEFFECT_MOVE = 2;

// The lines-per-notch value that makes the wheel scroll a page at a time.
constexpr unsigned WHEEL_PAGESCROLL = 0xFFFFFFFFu;
