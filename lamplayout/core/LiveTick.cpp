/*
 * Turns the tick counter into flash phases and test-colour periods, and a frame rate into the
 * timer's interval and phase length.
 */
#include "LiveTick.h"

#include <algorithm>

namespace LiveTick {

Arguments arguments(int tickCount, int flashTicks, int drawMode, int pendingLamps)
{
    Arguments a;
    if (drawMode != kManualDrawing)
        return a;
    a.testColour = true;
    const int phaseLength = std::max(1, flashTicks);
    // With 5 ticks a phase, ticks 5..9 and 15..19 are the odd phases that show the extra dots.
    if ((tickCount / phaseLength) % 2 == 1)
        a.extraDots = pendingLamps > 0 ? pendingLamps : 1;
    return a;
}

bool advance(int& tickCount, int flashTicks, int& testColor, int& lastPhase)
{
    // One colour period spans two flash phases, so the colour moves on once per flash cycle.
    const int period = 2 * std::max(1, flashTicks);
    const int phase = (tickCount / period) % 2;
    const bool changed = phase != lastPhase;
    if (changed)
        testColor = (testColor + 1) % 4;
    lastPhase = phase;
    tickCount = tickCount >= kTickWrap ? 0 : tickCount + 1;
    return changed;
}

int flashTicksFor(int frameRate)
{
    return std::max(1, frameRate / 2);
}

int intervalFor(int frameRate)
{
    return 1000 / std::clamp(frameRate, 1, 50);
}

} // namespace LiveTick
