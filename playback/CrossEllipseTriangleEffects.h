#pragma once

#include "TextEffectState.h"

// The cross, ellipse and triangle reveals (4029 to 4034): the picture shows inside a shape
// centred in the effect area that grows from the centre or shrinks toward it. The ellipses
// and triangles draw through a clip on the frame. Owner thread of the window.
namespace CrossEllipseTriangleEffects {

EffectNext crossInToOut(TextEffectState& state);    // 4029
EffectNext crossOutToIn(TextEffectState& state);    // 4030
EffectNext ellipseInToOut(TextEffectState& state);  // 4031
EffectNext ellipseOutToIn(TextEffectState& state);  // 4032
EffectNext triangleInToOut(TextEffectState& state); // 4033
EffectNext triangleOutToIn(TextEffectState& state); // 4034

} // namespace CrossEllipseTriangleEffects
