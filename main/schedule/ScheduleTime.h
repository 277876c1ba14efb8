#pragma once

#include <QDate>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <optional>

// The date and time texts of the play schedule and their instants. Stored times are wall
// times of the schedule's time zone; pure functions, any thread.
namespace ScheduleTime {

// "YYYY-MM-DD" read by position (characters 0-3, 5-6, 8-9); nothing unless each field is a
// decimal number, the year is 1970 or later and the date exists.
std::optional<QDate> ParseDate(const QString& text);

// "HH:MM:SS" read by position (characters 0-1, 3-4, 6-7) as seconds of the day; nothing
// unless each field is a decimal number within 0-23, 0-59 and 0-59.
std::optional<int> ParseTime(const QString& text);

// The instant (seconds since 1970 UTC) at which the clocks of `zone` show `date` and
// `secondOfDay`. A wall time that a daylight-saving change makes ambiguous or skips is read
// with the UTC offset in force just before the change: a repeated time is its first
// occurrence, a skipped time lies as far after the change as it lay after the last
// full hour before it (02:30 in a skipped hour 02:00-03:00 is 03:30).
std::int64_t WallToInstant(const QDate& date, int secondOfDay, const QTimeZone& zone);

} // namespace ScheduleTime
