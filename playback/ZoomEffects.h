#pragma once

#include "TextEffectState.h"

// The zooms (4013 to 4018): the whole picture scaled into a rectangle that grows from the
// centre, shrinks toward it, or grows from one corner. Owner thread of the window.
namespace ZoomEffects {

EffectNext inToOut(TextEffectState& state);         // 4013
EffectNext outToIn(TextEffectState& state);         // 4014
EffectNext fromTopLeft(TextEffectState& state);     // 4015
EffectNext fromTopRight(TextEffectState& state);    // 4016
EffectNext fromBottomLeft(TextEffectState& state);  // 4017
EffectNext fromBottomRight(TextEffectState& state); // 4018

} // namespace ZoomEffects
