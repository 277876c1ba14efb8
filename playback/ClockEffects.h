#pragma once

struct TextEffectState;

// The countdown (4100), the three date and time texts (4101 to 4103) and the analogue clock
// (4104). Each call reads the clock and builds the whole picture again; nothing is kept
// between ticks and the item never ends by itself. Owner thread of the window.
namespace ClockEffects {

void countdown(TextEffectState& window);
void dateYearFirst(TextEffectState& window);
void dateDayFirst(TextEffectState& window);
void dateChinese(TextEffectState& window);
void analogClock(TextEffectState& window);

} // namespace ClockEffects
