#pragma once

#include <QString>

// The dates and names of the date picker: Gregorian dates from 1901-01-01 to 2050-12-31
// with their Chinese lunar dates and solar terms, and the texts the picker shows for them.
// The lunar calendar itself is the playback library's (CLunar); this adds the picker's range
// and its own forms of the names. Pure functions; any thread.
namespace LunarCalendar {

constexpr int kFirstYear = 1901;
constexpr int kLastYear = 2050;

// True for a real date within the picker's range.
bool isValidDate(int year, int month, int day);
// Days of a Gregorian month (0 for a month outside 1..12).
int daysInMonth(int year, int month);
// 0 = Sunday .. 6 = Saturday.
int weekDay(int year, int month, int day);

// The lunar year, month (a leap month keeps its number, unmarked) and day of a date in the
// range, and the number of the solar term that falls on it: 2 x month - 1 for the month's
// first term, 2 x month for its second, 0 for none. Outside the range the lunar numbers are
// 0 and so is the result.
int GetLunarDate(int year, int month, int day, int& lunarYear, int& lunarMonth, int& lunarDay);

// "甲子 鼠年" for 1984.
QString yearName(int lunarYear);
// "　正月" .. "　十月", "十一月", "十二月" (the chosen date's lunar month).
QString monthName(int lunarMonth);
// "　一月" .. "十二月" (the Gregorian month list).
QString monthListName(int month);
// "初一" .. "三十".
QString dayName(int lunarDay);
// Term 1 "小寒" .. 24 "鼕至"; empty for 0.
QString solarTermName(int term);
// "日", "一" .. "六" for columns 0 (Sunday) to 6.
QString weekDayHead(int column);

} // namespace LunarCalendar
