/*
 * Computes where the main frame moves beside the output window from the two rectangles and the
 * screen size alone.
 */
#include "FramePlacement.h"

std::optional<POINT> FramePlacement::besideOutput(const RECT& frame, const RECT& output, int screenWidth,
                                                  int screenHeight)
{
    POINT target;
    target.x = screenWidth - 600;
    // With a width of 1920 this holds once output.right reaches 1325; then, with a height of 1080,
    // a bottom of 900 gives y 910.
    if (output.right >= screenWidth - kFullWidth) {
        if (output.bottom + 100 >= screenHeight)
            return std::nullopt;
        target.y = output.bottom + 10;
    } else {
        target.y = screenHeight / 6;
    }
    if (frame.left == target.x && frame.top == target.y)
        return std::nullopt;
    return target;
}
