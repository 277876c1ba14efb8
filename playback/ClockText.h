#pragma once

#include "PlaybackCodes.h"
#include "WindowAttribute.h"

#include <QString>

#include <cstdint>

// The texts of the countdown and of the date and time styles (EffectId::Countdown to
// AnalogClock), built from an item's effect block and a time value (seconds since
// 1970-01-01 UTC, broken down in the local time zone). Pure functions; any thread.
namespace ClockText {

// Local breakdown of a time value. When it cannot be formed the fields hold the failure
// values: day, month, year and weekday 0, hour, minute and second -1.
struct LocalTime
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = -1;
    int minute = -1;
    int second = -1;
    int weekday = 0; // 1 = Sunday .. 7 = Saturday
};
LocalTime localTime(std::int64_t t);

// The time the date styles and the analogue clock show: `now` moved by the item's offset
// (days and the time part of stTarget), ahead or behind.
std::int64_t shiftedTime(const WINDOWEFFECTBLOCK& effect, std::int64_t now);

// "星期日" .. "星期六" for weekday 1..7; empty otherwise.
QString weekdayName(int weekday);

// The countdown's days, hours, minutes and seconds to stTarget; empty when the target is
// not a valid date and time.
QString countdown(const WINDOWEFFECTBLOCK& effect, std::int64_t now);
// The date and time text of DateYearFirst, DateDayFirst or DateChinese; empty for any other id.
QString dateTime(int effectId, const WINDOWEFFECTBLOCK& effect, std::int64_t now);
// The analogue clock's date line: month and day without leading zeros.
QString clockDateLine(const LocalTime& time);

} // namespace ClockText
