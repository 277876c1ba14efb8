#pragma once

#include "TextEffectState.h"

// The radar sweeps (4047 to 4055): rays turn about the middle of the window along its
// edges, and the area swept since the cycle began shows the picture. Each step copies the
// source through polygon wedges, whose last clip stays on the frame. After the hold a
// cycle ends by showing the whole page and the sweep starts again: the item never ends by
// itself. Effects 4047 to 4050 and 4055 keep their progress along an edge in the state's
// sweep counters, which outlive the item. Owner thread of the window.
namespace RadarEffects {

EffectNext radar1(TextEffectState& state);   // 4047: one ray from the top-left corner, clockwise
EffectNext radar2(TextEffectState& state);   // 4048: one ray from the top-left corner, anticlockwise
EffectNext radar3(TextEffectState& state);   // 4049: two rays from opposite corners, clockwise
EffectNext radar4(TextEffectState& state);   // 4050: two rays from opposite corners, anticlockwise
EffectNext radar5(TextEffectState& state);   // 4051: four rays from the corners, clockwise
EffectNext radar6(TextEffectState& state);   // 4052: four rays from the corners, anticlockwise
EffectNext radar7(TextEffectState& state);   // 4053: eight rays from corners and edge middles, clockwise
EffectNext radar8(TextEffectState& state);   // 4054: eight rays, anticlockwise
EffectNext topSplit(TextEffectState& state); // 4055: two rays from the top middle, one each way

} // namespace RadarEffects
