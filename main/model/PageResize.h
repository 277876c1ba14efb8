#pragma once

#include <cstdint>
#include <optional>

// WM_PAGE_RESIZE (0x4D2): an outside sender asks, through the relay, for a page to take a new
// size; the main frame then resizes the page, reads chl.cfg again and repaints the output
// window. wParam is the page index, the high word of lParam the width and the low word the
// height. Any thread.
constexpr std::uint32_t WM_PAGE_RESIZE = 0x4D2;

struct PageResizeRequest
{
    int page = 0;
    int width = 0;  // pixels
    int height = 0; // pixels
};

// The request the message carries; nothing when its page index is not one of `pageCount`
// pages, since the index comes from outside the program.
std::optional<PageResizeRequest> decodePageResize(std::uint32_t wParam, std::uint32_t lParam, int pageCount);
