#pragma once

struct TextEffectState;

// The exit effects (ExitEffectId, PlaybackCodes.h) that run after an entry effect has held
// its picture.
namespace ExitEffects {

// Draws one step of exit effect `id` into the frame; true when the exit is over and the
// item ends (an id without an exit effect ends it at once). Owner thread of the window.
bool step(int id, TextEffectState& state);

} // namespace ExitEffects
