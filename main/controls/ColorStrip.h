#pragma once

#include "ColorSet.h"

#include <array>
#include <cstdint>
#include <optional>

// The 60-pixel strip that pictures a colour set in the colour-set combo box: plain segments
// of equal width, or the set's gradient list (colours worked out between consecutive colours)
// spread over the strip. The gradient list is never built whole: a set read from a file may
// ask for billions of steps, so only the colours that land on a pixel column are worked out.
// Pure functions; any thread.
namespace ColorStrip {

constexpr int kWidth = 60;

// The colours a pair (c0, c1) adds to the gradient list in transition mode `mode` with
// `value` (see COLORSET): mode 0 gives `value` colours running from c0 to c1 inclusive;
// other modes give ceil(d / value) colours in steps of `value` on the channel that changes
// most (d its difference), without c1. A value below 1 adds nothing.
std::int64_t pairColourCount(COLORREF c0, COLORREF c1, std::int32_t mode, std::int32_t value);
// Colour `t` (0 <= t < pairColourCount) of that pair, worked in single-precision floats and
// truncated, as the strip has always shown it.
COLORREF pairColour(COLORREF c0, COLORREF c1, std::int32_t mode, std::int32_t value, std::int64_t t);

// Number of colours in the set's gradient list (all pairs together).
std::int64_t gradientLength(const COLORSET& set);

// The colour of each pixel column of the strip, or nothing where the strip leaves the item's
// background showing (the rest of a plain strip that 60 does not divide evenly).
using Columns = std::array<std::optional<COLORREF>, kWidth>;
Columns columns(const COLORSET& set);

} // namespace ColorStrip
