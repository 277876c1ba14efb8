#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// Starting the main program again once it has ended: at once (a restart) or at the next
// time of day of the timed opening. Called on the main thread after the application, its
// windows and its single-instance lock are gone.
namespace ProgramRestart {

// The first moment after `now` whose local time of day (hours, minutes, seconds) is that of
// `stored` (seconds since 1970); invalid when `stored` does not convert to a local time.
QDateTime nextTimeOfDay(std::int64_t stored, const QDateTime& now);

// Waits until the wall clock reaches `when` (a clock set forward or back is followed); a
// termination signal ends the process meanwhile by its default action.
void waitUntil(const QDateTime& when);

// Replaces this process by a new run of the same executable with `arguments` (the first
// one is the program's name, as it was started). Descriptors other than the standard ones
// do not pass on. Returns only when that failed, with the reason.
QString startAgain(const std::vector<std::string>& arguments);

} // namespace ProgramRestart
