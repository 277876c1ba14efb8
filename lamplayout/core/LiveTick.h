#pragma once

// The flashing of the next lamp and the cycling test colour that the send timer drives while
// lamps are drawn by hand. Pure functions; any thread.
namespace LiveTick {

constexpr int kTickWrap = 65534; // the tick counter runs 0..65534
constexpr int kManualDrawing = 1;

struct Arguments
{
    int extraDots = 0;
    bool testColour = false;
};

// What the tick's send task shows: in manual drawing, the next lamp (or the pending straight
// run) in the odd flash phases; nothing extra in any other draw mode.
Arguments arguments(int tickCount, int flashTicks, int drawMode, int pendingLamps);

// Moves the test colour on at each change of colour period and advances the counter.
// Returns true when the colour changed.
bool advance(int& tickCount, int flashTicks, int& testColor, int& lastPhase);

// Ticks per flash phase at a frame rate: half the rate, at least 1.
int flashTicksFor(int frameRate);
// Timer interval in milliseconds at a frame rate (1..50).
int intervalFor(int frameRate);

} // namespace LiveTick
