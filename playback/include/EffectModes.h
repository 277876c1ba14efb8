#pragma once

#include "Colour.h"
#include "EffectFileRecord.h"
#include "QuilletExport.h"

#include <QRect>

#include <cstdint>
#include <vector>

class Surface;

// The seven generated lamp-effect animations (modes 5000 to 5006), drawn one frame at a
// time on a canvas that keeps its picture from frame to frame. The playback of effect files
// and the designer's preview both draw through here, with the values valuesOf takes from
// their record. Pure drawing; any thread, one canvas at a time.
namespace EffectModes {

enum Mode : std::int32_t
{
    Move = 5000,      // stripes moving in a direction
    Flash = 5001,     // one colour over the whole canvas
    Stack = 5002,     // falling bands piling up, then turned to a side
    Gradient = 5003,  // a colour ramp
    Diffuse = 5004,   // nested square or circle outlines
    Rotate = 5005,    // a colour wheel
    Symmetric = 5006, // band outlines mirrored about a centre line
};

struct Values
{
    std::int32_t mode = 0;
    std::int32_t bandWidth =
        0; // b: band, line, pen width, sector angle, frames per colour; 0 or less draws nothing
    std::int32_t moveDegrees = 0; // Move: the direction in whole degrees, not yet reduced
    std::int32_t stackTurn = -1;  // Stack: 0, 90, 180 or 270 stands the pile on a side; other values leave it
    std::int32_t rampVariant = 0; // Gradient: 0 grey, 1 red, green, blue fading, 2 hues, 4 the colour list
    std::int32_t outward = 0;     // Diffuse: non-zero from the centre out
    std::int32_t shape = 0;       // Diffuse: 0 squares, 1 circles
    std::int32_t useSecondList = 0;
    std::int32_t clockwise = 0;   // Rotate
    std::int32_t bandVariant = 0; // Symmetric: 0..3
    std::vector<COLORREF> firstList;
    std::vector<COLORREF> secondList;
};

// The colour of step i: black without a band width or a first colour; else entry i of the
// chosen list (the second only when it holds at least two colours, else black).
QUILLET_EXPORT COLORREF pickColour(const Values& values, std::uint32_t index);

// How a record's angle stands a stack on a side: by its whole degrees (0, 90, 180 or 270,
// as effect files play), or only when it is exactly one of the four angles the designer
// stores for the sides (its preview).
enum class StackSides
{
    WholeDegrees,
    DesignersAngles
};

// The values of a designed effect, from an effect file or the designer's record. Stored
// angles (radians) become whole degrees with pi taken as 3.141592653: the designer stores
// whole degrees with pi as 3.1415926535, and the slightly smaller value brings every one
// of them back whole, where the designer's own value falls a degree short for some (35
// degrees would come back as 34). An angle no whole degree can hold counts as 0.
QUILLET_EXPORT Values valuesOf(const EffectFileRecord& effect, StackSides sides);

// One rectangle of the canvas filled with one colour.
struct Fill
{
    QRect rect;
    COLORREF colour = 0;
};

// What a frame did to the canvas. `changed` holds every pixel the frame may have changed
// (empty where the canvas already showed the frame). With `onlyFills` the frame changed the
// canvas by `fills` alone, in their order, each within the canvas: the same fills bring a
// copy of the canvas as it stood before the frame to the canvas as it stands after it.
struct FrameChange
{
    QRect changed;
    bool onlyFills = false;
    std::vector<Fill> fills; // cleared by each frame, its memory kept for the next
    // Where given, a mode that paints every row of the canvas anew copies each row's part
    // within `mirrorArea` there too, while the row is at hand, and sets `mirrored`: `mirror`
    // (another surface without a clip) then holds what a copy of `mirrorArea` of the canvas
    // would leave. Kept from frame to frame.
    Surface* mirror = nullptr;
    QRect mirrorArea;
    bool mirrored = false;
};

// Draws frame `frame` of values.mode on the canvas; false (nothing drawn) for a mode
// outside 5000..5006. `changed`, where given, is set to a rectangle of the canvas that holds
// every pixel the frame may have changed.
QUILLET_EXPORT bool drawFrame(Surface& canvas, const Values& values, std::uint32_t frame,
                              QRect* changed = nullptr);
// The same, telling what the frame did in `change`.
QUILLET_EXPORT bool drawFrame(Surface& canvas, const Values& values, std::uint32_t frame,
                              FrameChange& change);

} // namespace EffectModes
