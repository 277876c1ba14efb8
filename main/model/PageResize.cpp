/*
 * Turns a page-resize message into page index and pixel size, refusing an index outside the
 * current pages.
 */
#include "PageResize.h"

std::optional<PageResizeRequest> decodePageResize(std::uint32_t wParam, std::uint32_t lParam, int pageCount)
{
    if (pageCount <= 0 || wParam >= static_cast<std::uint32_t>(pageCount))
        return std::nullopt;
    PageResizeRequest request;
    request.page = static_cast<int>(wParam);
    // For example lParam 0x03200258 gives width 800 and height 600.
    request.width = static_cast<int>(lParam >> 16);
    request.height = static_cast<int>(lParam & 0xFFFF);
    return request;
}
