#pragma once

#include "TextEffectState.h"

// The blinds (4035, 4036): slats of 16 pixels that all open at once, horizontal ones from
// their top edge downward or vertical ones from their left edge rightward. Owner thread of
// the window.
namespace BlindEffects {

EffectNext horizontal(TextEffectState& state); // 4035
EffectNext vertical(TextEffectState& state);   // 4036

} // namespace BlindEffects
