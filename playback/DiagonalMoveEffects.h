#pragma once

#include "TextEffectState.h"

// The diagonal moves (4009 to 4012): the whole picture slides in from one corner along the
// diagonal and comes to rest at its home position. Owner thread of the window.
namespace DiagonalMoveEffects {

EffectNext fromTopLeft(TextEffectState& state);     // 4009
EffectNext fromTopRight(TextEffectState& state);    // 4010
EffectNext fromBottomLeft(TextEffectState& state);  // 4011
EffectNext fromBottomRight(TextEffectState& state); // 4012

} // namespace DiagonalMoveEffects
