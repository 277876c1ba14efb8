#pragma once

#include "ColorSet.h"
#include "EFFECTPARAM.h"

#include <QString>

#include <array>
#include <cstddef>
#include <vector>

// The colour sequence of a designed effect: the transition colours worked out between
// neighbouring key colours, and the colour sets of the colour library that keep the key
// colours with the three transition numbers. Pure functions; any thread.
namespace TransitionColors {

// Transition modes (EFFECTPARAM::nTransitionMode, COLORSET::nTransitionMode).
constexpr int kByCount = 0;
constexpr int kByDifference = 1; // so is every other value but 0

// The numbers the designer offers for each mode, in the order of its lists.
constexpr std::array<int, 10> kDifferenceValues = {1, 2, 3, 4, 5, 8, 12, 16, 24, 32};
constexpr std::array<int, 5> kCountValues = {16, 32, 64, 128, 256};

// A sequence longer than this is not built (a colour set read from a file may carry any
// value); build() then returns no colours.
constexpr std::size_t kMaxColours = std::size_t(1) << 20;

// The transition colours of `keyColors`. By difference (mode not 0) each neighbouring pair
// (a, b) adds ceil(D / value) colours from a up to the last step before b, D being the
// largest channel difference; by count (mode 0) each pair adds `value` colours from a to b
// inclusive. Channels are worked in single precision and truncated. Fewer than two key
// colours, or a value below 1, add nothing; by count a value of 1 adds a alone.
std::vector<COLORREF> build(const std::vector<COLORREF>& keyColors, int mode, int value);

// The sequence the designer shows with transitions on: one key colour stands alone,
// otherwise build().
std::vector<COLORREF> gradientSequence(const std::vector<COLORREF>& keyColors, int mode, int value);

// The number at the start of a list item's text ("8", "256"); 0 when it holds none.
int valueFromText(const QString& text);
// The list position of `value` for `mode` (difference list or count list); -1 when the list
// does not offer it.
int indexOfValue(int mode, int value);

// A colour set of the record's gradient flag, transition numbers and key colours.
COLORSET toColorSet(const EFFECTPARAM& effect, const QString& name);
// Loads a colour set into the record: the flag, the two numbers and the key colours; the
// transition colours become the set's gradient sequence when its flag is on, else none.
void applyColorSet(const COLORSET& set, EFFECTPARAM& effect);

} // namespace TransitionColors
