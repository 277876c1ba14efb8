#pragma once

#include "TextEffectState.h"

// The closes and opens (4019 to 4022): two bands uncover the picture in place, from both
// edges toward the centre line or from the centre line toward both edges. Owner thread
// of the window.
namespace CloseOpenEffects {

EffectNext closeHorizontal(TextEffectState& state); // 4019
EffectNext closeVertical(TextEffectState& state);   // 4020
EffectNext openHorizontal(TextEffectState& state);  // 4021
EffectNext openVertical(TextEffectState& state);    // 4022

} // namespace CloseOpenEffects
