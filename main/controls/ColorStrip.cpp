#include "ColorStrip.h"

#include <algorithm>
#include <cstdlib>

namespace {

int channel(COLORREF colour, int index)
{
    return int((colour >> (8 * index)) & 0xFF);
}

int largestDifference(COLORREF c0, COLORREF c1)
{
    int d = 0;
    for (int i = 0; i < 3; ++i)
        d = std::max(d, std::abs(channel(c1, i) - channel(c0, i)));
    return d;
}

std::uint8_t toChannel(float value)
{
    // Truncated toward zero like the original integer conversion, then kept in range.
    const int truncated = int(value);
    return std::uint8_t(std::clamp(truncated, 0, 255));
}

// Plain segments: 60 / n pixels each from the left; what is left over stays background.
ColorStrip::Columns plainColumns(const COLORSET& set)
{
    ColorStrip::Columns columns{};
    const std::size_t n = set.vecColors.size();
    if (n == 0)
        return columns;
    const std::size_t width = std::size_t(ColorStrip::kWidth) / n;
    if (width == 0)
        return columns;
    for (std::size_t x = 0; x < std::size_t(ColorStrip::kWidth); ++x)
        if (x / width < n)
            columns[x] = set.vecColors[x / width];
    return columns;
}

} // namespace

namespace ColorStrip {

std::int64_t pairColourCount(COLORREF c0, COLORREF c1, std::int32_t mode, std::int32_t value)
{
    if (value < 1)
        return 0;
    if (mode == 0)
        return value;
    // In 64 bits: a step near the largest value would overflow the rounding sum.
    const std::int64_t d = largestDifference(c0, c1);
    return (d + value - 1) / value;
}

COLORREF pairColour(COLORREF c0, COLORREF c1, std::int32_t mode, std::int32_t value, std::int64_t t)
{
    std::uint8_t out[3] = {};
    const int d = largestDifference(c0, c1);
    for (int i = 0; i < 3; ++i) {
        const float start = float(channel(c0, i));
        const float difference = float(channel(c1, i) - channel(c0, i));
        float result = start;
        if (mode == 0) {
            // One colour per pair would divide by zero: it is the pair's first colour.
            if (value > 1)
                result = start + difference * float(t) / float(value - 1);
        } else if (d > 0) {
            result = start + float(t) * difference * float(value) / float(d);
        }
        out[i] = toChannel(result);
    }
    return makeColourRef(out[0], out[1], out[2]);
}

std::int64_t gradientLength(const COLORSET& set)
{
    std::int64_t length = 0;
    for (std::size_t i = 1; i < set.vecColors.size(); ++i)
        length += pairColourCount(set.vecColors[i - 1], set.vecColors[i], set.nTransitionMode,
                                  set.nTransitionValue);
    return length;
}

Columns columns(const COLORSET& set)
{
    if (set.bGradientTransition == 0)
        return plainColumns(set);
    Columns columns{};
    if (set.vecColors.size() == 1)
        columns.fill(set.vecColors.front());
    const std::int64_t m = gradientLength(set);
    if (set.vecColors.size() < 2 || m == 0)
        return columns;

    // Segment j of m covers x from trunc(j * 60 / m) to trunc((j + 1) * 60 / m), so column x
    // shows colour j = ceil((x + 1) * m / 60) - 1, worked from m = 60q + r so that nothing
    // overflows. The columns' j rise with x: walk the pairs once.
    const std::int64_t q = m / kWidth;
    const std::int64_t r = m % kWidth;
    std::size_t pair = 1;
    std::int64_t pairStart = 0;
    std::int64_t pairCount =
        pairColourCount(set.vecColors[0], set.vecColors[1], set.nTransitionMode, set.nTransitionValue);
    for (int x = 0; x < kWidth; ++x) {
        const std::int64_t j = (x + 1) * q + ((x + 1) * r + kWidth - 1) / kWidth - 1;
        while (j >= pairStart + pairCount) {
            pairStart += pairCount;
            ++pair;
            pairCount = pairColourCount(set.vecColors[pair - 1], set.vecColors[pair], set.nTransitionMode,
                                        set.nTransitionValue);
        }
        columns[std::size_t(x)] = pairColour(set.vecColors[pair - 1], set.vecColors[pair],
                                             set.nTransitionMode, set.nTransitionValue, j - pairStart);
    }
    return columns;
}

} // namespace ColorStrip
