#pragma once

#include "EFFECTPARAM.h"

#include <cstdint>

class Surface;

// Draws one frame of a designed lamp effect (the designer's preview) into a surface, for
// tick t counted from 1. Each kind overdraws what it covers; nothing is cleared between
// frames unless the kind fills the whole surface. Empty colour lists or a step below 1 draw
// nothing (the flash kind: black). Pure drawing; any thread, one surface at a time.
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

private:
    static void drawFlash(Surface& surface, const EFFECTPARAM& effect, std::uint32_t tick);
    static void drawGradient(Surface& surface, const EFFECTPARAM& effect, std::uint32_t tick);
    static void drawStack(Surface& surface, const EFFECTPARAM& effect, std::uint32_t tick);
    static void turnStack(Surface& surface, double angle);
    static void drawRotate(Surface& surface, const EFFECTPARAM& effect, std::uint32_t tick);
    static void drawRings(Surface& surface, const EFFECTPARAM& effect, std::uint32_t tick);
    static void drawMove(Surface& surface, const EFFECTPARAM& effect, std::uint32_t tick);
};
