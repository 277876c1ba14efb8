#pragma once

#include <QStringList>

#include <array>

// The lists the property panels share: their language keys in list order (the stored value
// is the position) and the numbers behind them.
namespace PanelLists {

// The transition effects, taken from the playback library's catalogue; the effect id is
// EffectId::transition(position).
const std::array<const char*, 55>& effectKeys();
// The exit effects of pictures in a file window; the id is ExitEffectId::fromPosition(position).
const std::array<const char*, 11>& exitEffectKeys();
// Window border styles: none, single line, multiple lines.
const std::array<const char*, 3>& borderStyleKeys();
// Background picture modes: centre, zoom, stretch, tile.
const std::array<const char*, 4>& pictureModeKeys();
// Shapes of the clock's hour and minute marks.
const std::array<const char*, 3>& markShapeKeys();

// Font sizes in points, and the position of the default (12).
const std::array<int, 21>& fontSizes();
constexpr int kDefaultFontSizeIndex = 4;
constexpr int kMinFontSize = 8;
constexpr int kMaxFontSize = 128;

constexpr int kBorderSingleLine = 1;

int effectId(int position);
// The font height of `points` on a screen of `dpi` logical pixels per inch: minus
// points * dpi / 72, rounded half away from zero.
int fontHeight(int points, int dpi);
// The logical pixels per inch of the primary screen (96 without one).
int screenDpi();
// The texts of a key list in the current language.
QStringList texts(const char* const* keys, int count);
template <std::size_t N> QStringList texts(const std::array<const char*, N>& keys)
{
    return texts(keys.data(), int(N));
}
// The date and clock panel's display styles (DateStyle): three sample dates and the analog clock.
QStringList dateStyles();

} // namespace PanelLists
