#pragma once

class CShowTextDlg;

// The countdown (4100), the three date and time texts (4101 to 4103) and the analogue clock
// (4104). Each call reads the clock and builds the whole picture again; nothing is kept
// between ticks and the item never ends by itself. Owner thread of the window.
namespace ClockEffects {

void countdown(CShowTextDlg& window);
void dateYearFirst(CShowTextDlg& window);
void dateDayFirst(CShowTextDlg& window);
void dateChinese(CShowTextDlg& window);
void analogClock(CShowTextDlg& window);

} // namespace ClockEffects
