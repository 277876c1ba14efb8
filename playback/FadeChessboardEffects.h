#pragma once

#include "TextEffectState.h"

// The fades (4043, 4044): the picture blended into the frame with a constant alpha that
// rises by the step each tick, then held (weighed by the stay alone). The chessboards
// (4045, 4046): 32-pixel cells in lines offset by half a cell grow across a fixed grid of
// 1088 pixels; after their hold they show the whole page and start again, so they never
// end the item. Owner thread of the window.
namespace FadeChessboardEffects {

EffectNext fadeIn(TextEffectState& state);               // 4043
EffectNext fadeOut(TextEffectState& state);              // 4044
EffectNext horizontalChessboard(TextEffectState& state); // 4045
EffectNext verticalChessboard(TextEffectState& state);   // 4046

} // namespace FadeChessboardEffects
