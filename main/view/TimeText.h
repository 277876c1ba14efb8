#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Times of day and dates written as text in the play schedule. Pure functions; any thread.
namespace TimeText {

// "HH:MM:SS", read by position (characters 1-2, 4-5, 7-8) as hours * 3600 + minutes * 60 +
// seconds. A field that is not a decimal number counts as 0, as does a missing one.
int TimeTextToSeconds(const QString& text);

// "YYYY-MM-DD HH:MM:SS", read by position, as that local time in seconds since the epoch
// (daylight saving as the system keeps it); nothing for a date before 1900 or one that is
// not a date at all.
std::optional<std::int64_t> DateTimeTextToTime(const QString& text);

} // namespace TimeText
