#pragma once

#include "LedTimer.h"
#include "ProgramData.h"
#include "ProgramFileLimits.h"
#include "WinTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

// The timed-play section that ends a program file.
enum class TimerSection
{
    None,      // program part only; whatever follows it is ignored
    Saved,     // File > Save: entries carry no form marker ("markIndex" says the form)
    Automatic, // auto.pro: every entry carries bDone and its own form marker
};

// The form of one timed-play entry, as "markIndex" and the automatic marker name it.
enum TimerForm : int
{
    TimerFormWeekText = 0, // the entry stores strWeekText (no weekday limit)
    TimerFormWeekdays = 1, // the entry stores its seven weekday flags
};

// Everything a program file holds: the LED screen rectangle, the output window's two colours,
// the program and the timed-play list. Owned by its user; moved into the frame, the view and
// the document only once a file has been read whole.
struct ProgramFileData
{
    RECT rcScreen;                      // LED screen in desktop coordinates
    COLORREF crScreenBack = 0x00000000; // background of the output window
    COLORREF crTrackerFrame = 0x00FF0000;
    CProgramData program;
    std::vector<std::unique_ptr<LedTimer>> timers; // list order
};
