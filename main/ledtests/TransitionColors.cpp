#include "TransitionColors.h"

#include "ColorStrip.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace TransitionColors {

namespace {

int channel(COLORREF colour, int index)
{
    return int((colour >> (8 * index)) & 0xFF);
}

int largestDifference(COLORREF a, COLORREF b)
{
    int d = 0;
    for (int i = 0; i < 3; ++i)
        d = std::max(d, std::abs(channel(b, i) - channel(a, i)));
    return d;
}

// Colour k of a pair whose channels start at `start` and move by `step` per colour, in single
// precision, truncated toward zero and kept to the channel's byte.
COLORREF colourAt(const float (&start)[3], const float (&step)[3], int k)
{
    COLORREF colour = 0;
    for (int i = 0; i < 3; ++i) {
        const float product = float(k) * step[i];
        const float sum = product + start[i];
        colour |= COLORREF(int(sum) & 0xFF) << (8 * i);
    }
    return colour;
}

void appendPair(COLORREF a, COLORREF b, int mode, int value, std::vector<COLORREF>& out)
{
    const int count = int(ColorStrip::pairColourCount(a, b, mode, value));
    if (count == 0)
        return;
    float start[3] = {};
    float step[3] = {};
    // Steps in the widths the colours were always worked in: the difference form divides in
    // double precision and keeps the step in single, the count form is single throughout.
    const double q = double(largestDifference(a, b)) / double(value);
    for (int i = 0; i < 3; ++i) {
        start[i] = float(channel(a, i));
        const int delta = channel(b, i) - channel(a, i);
        if (mode != kByCount)
            step[i] = float(double(delta) / q);
        else if (value > 1)
            step[i] = float(delta) / float(value - 1);
    }
    for (int k = 0; k < count; ++k)
        out.push_back(colourAt(start, step, k));
}

} // namespace

std::vector<COLORREF> build(const std::vector<COLORREF>& keyColors, int mode, int value)
{
    std::vector<COLORREF> colours;
    if (keyColors.size() < 2)
        return colours;
    std::int64_t total = 0;
    for (std::size_t i = 0; i + 1 < keyColors.size(); ++i) {
        total += ColorStrip::pairColourCount(keyColors[i], keyColors[i + 1], mode, value);
        if (total > std::int64_t(kMaxColours))
            return colours;
    }
    colours.reserve(std::size_t(total));
    for (std::size_t i = 0; i + 1 < keyColors.size(); ++i)
        appendPair(keyColors[i], keyColors[i + 1], mode, value, colours);
    return colours;
}

std::vector<COLORREF> gradientSequence(const std::vector<COLORREF>& keyColors, int mode, int value)
{
    if (keyColors.size() == 1)
        return keyColors;
    return build(keyColors, mode, value);
}

int valueFromText(const QString& text)
{
    // Leading digits only, as a list item's text reads ("8", "256"); none or too many give 0.
    const QString trimmed = text.trimmed();
    int end = 0;
    while (end < trimmed.size() && trimmed.at(end).isDigit())
        ++end;
    bool ok = false;
    const int value = trimmed.left(end).toInt(&ok);
    return ok ? value : 0;
}

int indexOfValue(int mode, int value)
{
    const auto find = [value](const auto& list) {
        const auto at = std::find(list.begin(), list.end(), value);
        return at == list.end() ? -1 : int(at - list.begin());
    };
    return mode == kByCount ? find(kCountValues) : find(kDifferenceValues);
}

COLORSET toColorSet(const EFFECTPARAM& effect, const QString& name)
{
    COLORSET set;
    set.bGradientTransition = effect.bGradientTransition;
    set.nTransitionMode = effect.nTransitionMode;
    set.nTransitionValue = effect.nTransitionValue;
    set.vecColors = effect.vecKeyColors;
    set.strName = name;
    return set;
}

void applyColorSet(const COLORSET& set, EFFECTPARAM& effect)
{
    effect.bGradientTransition = set.bGradientTransition;
    effect.nTransitionMode = set.nTransitionMode;
    effect.nTransitionValue = set.nTransitionValue;
    effect.vecKeyColors = set.vecColors;
    effect.vecTransColors.clear();
    if (set.bGradientTransition != 0)
        effect.vecTransColors = gradientSequence(set.vecColors, set.nTransitionMode, set.nTransitionValue);
}

} // namespace TransitionColors
