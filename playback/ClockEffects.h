#pragma once

#include "ClockText.h"

#include <QRect>

class Surface;
struct TextEffectState;

// The countdown (4100), the three date and time texts (4101 to 4103) and the analogue clock
// (4104). Each call reads the clock; within a second the frame is left as it is, and at a
// new second only what changed (the text's place, the hands that moved) is composed again
// and copied into the frame, where the window's pictures still hold the last second's
// content; else the content is built whole. The item never ends by itself. Owner thread of
// the window.
namespace ClockEffects {

void countdown(TextEffectState& window);
void dateYearFirst(TextEffectState& window);
void dateDayFirst(TextEffectState& window);
void dateChinese(TextEffectState& window);
void analogClock(TextEffectState& window);

// Angles of the clock hands in radians, clockwise from twelve o'clock.
struct HandAngles
{
    double second = 0;
    double minute = 0;
    double hour = 0;
};
// The hour hand's angle at `time`, the same for every clock.
double hourAngle(const ClockText::LocalTime& time);
// The analogue clock of `effect` at `time` drawn over `page`: the dial is the largest
// square in the middle of `client`, with the item's text above the centre, the date, lunar
// and weekday lines below it, the marks and the hands.
void drawAnalogClock(Surface& page, const QRect& client, const WINDOWEFFECTBLOCK& effect,
                     const ClockText::LocalTime& time, const HandAngles& hands);

} // namespace ClockEffects
