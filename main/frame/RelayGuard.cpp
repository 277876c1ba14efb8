/*
 * Decides whether a relayed window message may be acted on, by its id alone or by its arguments
 * checked against the given limits; a message not named here is refused.
 */
#include "RelayGuard.h"

bool RelayGuard::isRelayed(std::uint32_t message)
{
    return message == WM_PAGE_RESIZE || message == WM_TEST_SELECTCHANNEL || message == WM_SIMULATECLICK ||
           message == WM_AREARECT_CHANGED;
}

bool RelayGuard::accepts(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam,
                         const Limits& limits)
{
    switch (message) {
    case WM_PAGE_RESIZE: {
        // Width in the high word, height in the low: lParam 0x00800040 gives 128 by 64.
        const std::int64_t width = lParam >> 16;
        const std::int64_t height = lParam & 0xFFFF;
        if (wParam >= limits.pages.size() || width <= 0 || height <= 0)
            return false;
        const RECT& page = limits.pages[wParam];
        const std::int64_t desktopWidth = std::int64_t(limits.desktop.right) - limits.desktop.left;
        const std::int64_t desktopHeight = std::int64_t(limits.desktop.bottom) - limits.desktop.top;
        // The page's own corner plus the new size must fit within a desktop's width and height;
        // the sums are 64-bit, so no argument can overflow them.
        return page.left + width <= desktopWidth && page.top + height <= desktopHeight;
    }
    case WM_TEST_SELECTCHANNEL:
        return wParam < limits.channelsPerZone.size() &&
               lParam < static_cast<std::uint32_t>(limits.channelsPerZone[wParam]);
    case WM_SIMULATECLICK: {
        // Coordinates travel as 32-bit two's complement: a screen left of 0 is allowed.
        const auto x = static_cast<std::int32_t>(wParam);
        const auto y = static_cast<std::int32_t>(lParam);
        return x >= limits.desktop.left && x < limits.desktop.right && y >= limits.desktop.top &&
               y < limits.desktop.bottom;
    }
    case WM_AREARECT_CHANGED:
        // An area change carries nothing; any non-zero argument refuses it.
        return wParam == 0 && lParam == 0;
    default:
        return false;
    }
}
