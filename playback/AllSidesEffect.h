#pragma once

#include "TextEffectState.h"

// From all sides (4042): the picture grows in nine blocks at once, from the four corners,
// the middles of the four edges and the centre, keeping the window's aspect ratio, until
// they tile the window. Owner thread of the window.
namespace AllSidesEffect {

EffectNext fromAllSides(TextEffectState& state); // 4042

} // namespace AllSidesEffect
