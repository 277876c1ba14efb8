#pragma once

#include "ProgramData.h"
#include "WinTypes.h"

#include <QString>

#include <cstdint>

// What a program file may hold, far beyond an operator's program: the reader refuses a file
// beyond them and the writer does not write one, so a program is read back in bounded time on
// the user-interface thread and played by a bounded number of workers in bounded memory.
namespace ProgramFileLimits {

constexpr std::int32_t MaxPages = 1000;   // an operator's program has tens
constexpr std::int32_t MaxWindows = 4096; // of all pages together: one worker thread each at play
constexpr std::int32_t MaxTimers = 10000; // timed-play entries, each made in a dialog

// The largest output the system can drive, in pixels a side: X servers and graphics drivers
// offer screens of at most 16384 x 16384, and an LED installation's output window is smaller
// still. The output window grows to hold every page and each played window draws into a
// picture of its own size, so a screen, page or window beyond it would show nothing more and
// take gigabytes (30000 x 30000 pixels are 3.6 GB).
constexpr std::int32_t MaxOutputSide = 16384;

// Whether `rect` fits that output: each edge within MaxOutputSide of the origin (a screen left
// of or above the first one has negative coordinates) and a width and height of at most
// MaxOutputSide either way. An empty rectangle fits.
bool fitsOutput(const RECT& rect);

// `rect` where it fits that output: as it is when it fits, else cut to at most MaxOutputSide a
// side and moved the least way that brings each edge within MaxOutputSide of the origin.
RECT withinOutput(const RECT& rect);

// Why the screen rectangle `screen` or a page or window of `program` does not fit the largest
// output; empty when every one fits.
QString beyondOutput(const RECT& screen, const CProgramData& program);

} // namespace ProgramFileLimits
