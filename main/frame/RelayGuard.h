#pragma once

#include "WinTypes.h"

#include <cstdint>
#include <vector>

// Checks a window message relayed from an outside sender before the frame acts on it: only
// the four relayed messages pass, and only with arguments inside the current program, lamp
// layout and desktop. Pure; any thread.
class RelayGuard
{
public:
    static constexpr std::uint32_t WM_PAGE_RESIZE = 0x4D2;
    static constexpr std::uint32_t WM_TEST_SELECTCHANNEL = 0x4D3;
    static constexpr std::uint32_t WM_SIMULATECLICK = 0x4D5;
    static constexpr std::uint32_t WM_AREARECT_CHANGED = 0x608;

    // What the arguments are checked against.
    struct Limits
    {
        std::vector<RECT> pages;          // the program's page rectangles, in output-window coordinates
        std::vector<int> channelsPerZone; // chl.cfg, zone by zone
        RECT desktop;                     // screen coordinates a click may land on (right, bottom excluded)
    };

    // The messages an outside sender may relay.
    static bool isRelayed(std::uint32_t message);
    // True when `message` is relayed and its arguments are in range: a page that exists with a
    // width (high word) and height (low word) of at least 1 that keeps the page inside a
    // desktop's size from the output window's corner; a zone and a channel of chl.cfg; a point
    // on the desktop; no arguments for an area change.
    // The output window grows to hold every page and keeps a picture of its whole client area,
    // while only the part on the desktop is ever shown or sent: a page reaching past the
    // desktop's width or height shows nothing more and, at 65535 by 65535, would ask for 17 GB.
    static bool accepts(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam,
                        const Limits& limits);
};
