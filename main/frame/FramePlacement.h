#pragma once

#include "Registry.h"
#include "WinTypes.h"

#include <optional>

// Where the main frame goes beside the LED output window. Pure; any thread.
namespace FramePlacement {

constexpr int kFullWidth = 595;
constexpr int kFullHeight = 468;
constexpr int kCompactWidth = 500;
constexpr int kCompactHeight = 85;

// The top-left corner the frame moves to, or nothing when it stays: beside the output window
// when that reaches the right edge of a `screenWidth` x `screenHeight` screen (below it, or
// nothing when its bottom is within 100 pixels of the screen's), else at a sixth of the
// screen's height; nothing when the frame is there already.
std::optional<POINT> besideOutput(const RECT& frame, const RECT& output, int screenWidth, int screenHeight);

} // namespace FramePlacement
