#pragma once

#include "Message.h"

// Window timers. A timer posts WM_TIMER (wParam = its id) to its window on the window's
// owner thread every `period` (at least 10 ms), measured on Clock::instance()'s steady
// time. A tick is pending at most once: an owner that was busy for many periods gets one
// tick, and the next one falls on the timer's schedule. Any thread may call these.

// Starts or restarts the timer `id` of `target`; false for a stale handle or an ended owner.
bool setTimer(Handle target, WParam id, Timeout period);
// Stops it; a tick not yet taken is dropped. False when there was no such timer.
bool killTimer(Handle target, WParam id);
