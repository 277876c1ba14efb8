#pragma once

#include "TextEffectState.h"

// The grids (4037, 4038), the mosaics (4039 to 4041) and the band (4056). Grids: bands of
// 8 pixels slide in, alternately from the two opposite edges. Mosaics: random square cells
// of the picture appear, picked by the state's CellPicker. Band: a 32-pixel strip moves down
// over the page and never ends the item. Owner thread of the window.
namespace GridMosaicEffects {

EffectNext verticalGrid(TextEffectState& state);   // 4037
EffectNext horizontalGrid(TextEffectState& state); // 4038
EffectNext mosaicSmall(TextEffectState& state);    // 4039: 12-pixel cells
EffectNext mosaicMiddle(TextEffectState& state);   // 4040: 24-pixel cells
EffectNext mosaicLarge(TextEffectState& state);    // 4041: 48-pixel cells
EffectNext band(TextEffectState& state);           // 4056

} // namespace GridMosaicEffects
