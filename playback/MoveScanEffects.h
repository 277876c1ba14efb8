#pragma once

#include "TextEffectState.h"

// The static display (4000), the moves (4001 to 4004) and the scans (4005 to 4008). The static
// display of an item with a stay (nStay above 0) ends after the hold of that stay.
namespace MoveScanEffects {

EffectNext showStatic(TextEffectState& state);
EffectNext moveLeft(TextEffectState& state);
EffectNext moveRight(TextEffectState& state);
EffectNext moveDown(TextEffectState& state);
EffectNext moveUp(TextEffectState& state);
EffectNext scanLeft(TextEffectState& state);
EffectNext scanRight(TextEffectState& state);
EffectNext scanDown(TextEffectState& state);
EffectNext scanUp(TextEffectState& state);

} // namespace MoveScanEffects
