#pragma once

#include "TextEffectState.h"

// The diamond, circle and rectangle reveals (4023 to 4028): the picture shows inside a
// shape centred in the effect area that grows from the centre or shrinks toward it. The
// diamonds and circles draw through a clip on the frame. Owner thread of the window.
namespace DiamondCircleRectEffects {

EffectNext diamondInToOut(TextEffectState& state); // 4023
EffectNext diamondOutToIn(TextEffectState& state); // 4024
EffectNext circleInToOut(TextEffectState& state);  // 4025
EffectNext circleOutToIn(TextEffectState& state);  // 4026
EffectNext rectInToOut(TextEffectState& state);    // 4027
EffectNext rectOutToIn(TextEffectState& state);    // 4028

} // namespace DiamondCircleRectEffects
