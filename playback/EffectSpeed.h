#pragma once

#include <optional>

// The speed bands of the text effects: a larger speed value is slower. Pure functions.
namespace EffectSpeed {

// Pixels added to the effect's progress per tick.
inline int stepFor(int speed)
{
    if (speed >= 60)
        return 1;
    if (speed >= 40)
        return 2;
    if (speed >= 20)
        return 3;
    if (speed >= 10)
        return 4;
    if (speed >= 8)
        return 5;
    if (speed >= 6)
        return 6;
    if (speed >= 4)
        return 7;
    if (speed >= 2)
        return 8;
    if (speed == 1)
        return 9;
    return 1;
}

// Scale of the hold of a finished picture; none for speeds of 0 or less (the window
// keeps its previous scale then).
inline std::optional<int> holdScaleFor(int speed)
{
    if (speed >= 60)
        return 1000;
    if (speed >= 40)
        return 800;
    if (speed >= 20)
        return 500;
    if (speed >= 10)
        return 150;
    if (speed >= 8)
        return 70;
    if (speed >= 6)
        return 50;
    if (speed >= 4)
        return 40;
    if (speed >= 2)
        return 20;
    if (speed == 1)
        return 10;
    return std::nullopt;
}

} // namespace EffectSpeed
