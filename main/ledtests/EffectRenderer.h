#pragma once

#include "EFFECTPARAM.h"

#include <cstdint>

class Surface;

// Draws one frame of a designed lamp effect (the designer's preview) into a surface, for
// tick t counted from 1, through the playback library's effect modes, which also play
// effect files. The preview differs from the playback in two points only: it stands the
// stack on a side only for the four exact angles the designer stores, and a record
// without a step draws nothing at all (the flash kind: black) where the playback still
// turns a stack. Pure drawing; any thread, one surface at a time.
class EffectRenderer
{
public:
    enum Kind : std::int32_t
    {
        Move = 5000,
        Flash = 5001,
        Stack = 5002,
        Gradient = 5003,
        Diffuse = 5004,
        Rotate = 5005,
        Symmetric = 5006,
    };

    static void drawFrame(Surface& surface, const EFFECTPARAM& effect, std::uint32_t tick);

    // Colour i of the effect's sequence, black when there is none.
    static COLORREF effectColour(const EFFECTPARAM& effect, std::uint32_t index);
};
