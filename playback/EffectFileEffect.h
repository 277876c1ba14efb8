#pragma once

#include "TextEffectState.h"

// Effect-file playback (4200): each tick draws the next frame of the file's animation on
// its canvas and copies it into the frame; the item ends once the frame number passes the
// file's frame count, and at once when the file could not be read. Owner thread of the window.
namespace EffectFileEffect {

EffectNext play(TextEffectState& state); // 4200

} // namespace EffectFileEffect
