// The date picker's lunar dates, solar terms, names and day grid, checked against the
// published Chinese calendar.
#include "LunarCalendar.h"
#include "CalendarMonth.h"

#include <gtest/gtest.h>

namespace {

struct LunarCase
{
    int year, month, day;
    int lunarYear, lunarMonth, lunarDay, term;
};

} // namespace

TEST(LunarCalendar, DatesGiveTheirLunarDatesAndSolarTerms)
{
    const LunarCase cases[] = {
        {1901, 1, 1, 1900, 11, 11, 0}, // first day of the range
        {1901, 2, 19, 1901, 1, 1, 4},  // first lunar new year in the range, on 雨水
        {2023, 3, 22, 2023, 2, 1, 0},  // first day of the leap second month keeps the number 2
        {2024, 1, 6, 2023, 11, 25, 1}, // 小寒
        {2024, 1, 7, 2023, 11, 26, 0}, {2024, 1, 20, 2023, 12, 10, 2}, // 大寒
        {2024, 2, 10, 2024, 1, 1, 0},
    };
    for (const LunarCase& c : cases) {
        int year = -1;
        int month = -1;
        int day = -1;
        const int term = LunarCalendar::GetLunarDate(c.year, c.month, c.day, year, month, day);
        const std::string at =
            std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day);
        EXPECT_EQ(year, c.lunarYear) << at;
        EXPECT_EQ(month, c.lunarMonth) << at;
        EXPECT_EQ(day, c.lunarDay) << at;
        EXPECT_EQ(term, c.term) << at;
    }
    EXPECT_EQ(LunarCalendar::solarTermName(1), QString::fromUtf16(u"小寒"));
    EXPECT_EQ(LunarCalendar::solarTermName(2), QString::fromUtf16(u"大寒"));
    EXPECT_EQ(LunarCalendar::solarTermName(24), QString::fromUtf16(u"鼕至"));
    EXPECT_TRUE(LunarCalendar::solarTermName(0).isEmpty());
}

TEST(LunarCalendar, DatesOutsideTheRangeOrTheCalendarAreRefused)
{
    EXPECT_TRUE(LunarCalendar::isValidDate(1901, 1, 1));
    EXPECT_TRUE(LunarCalendar::isValidDate(2050, 12, 31));
    EXPECT_FALSE(LunarCalendar::isValidDate(1900, 12, 31));
    EXPECT_FALSE(LunarCalendar::isValidDate(2051, 1, 1));
    EXPECT_FALSE(LunarCalendar::isValidDate(2023, 2, 29));
    EXPECT_FALSE(LunarCalendar::isValidDate(2024, 13, 1));
    int year = -1;
    int month = -1;
    int day = -1;
    EXPECT_EQ(LunarCalendar::GetLunarDate(2051, 1, 1, year, month, day), 0);
    EXPECT_EQ(year + month + day, 0);
}

TEST(LunarCalendar, NamesOfYearsMonthsAndDays)
{
    EXPECT_EQ(LunarCalendar::yearName(1984), QString::fromUtf16(u"甲子 鼠年"));
    EXPECT_EQ(LunarCalendar::yearName(2024), QString::fromUtf16(u"甲辰 龍年"));
    EXPECT_EQ(LunarCalendar::yearName(2021), QString::fromUtf16(u"辛醜 牛年"));
    EXPECT_EQ(LunarCalendar::monthName(1), QString::fromUtf16(u"\u3000正月"));
    EXPECT_EQ(LunarCalendar::monthName(2), QString::fromUtf16(u"\u3000二月"));
    EXPECT_EQ(LunarCalendar::monthName(10), QString::fromUtf16(u"\u3000十月"));
    EXPECT_EQ(LunarCalendar::monthName(11), QString::fromUtf16(u"十一月"));
    EXPECT_EQ(LunarCalendar::monthName(12), QString::fromUtf16(u"十二月"));
    EXPECT_EQ(LunarCalendar::monthListName(1), QString::fromUtf16(u"\u3000一月"));
    const struct
    {
        int day;
        const char16_t* name;
    } days[] = {{1, u"初一"},  {10, u"初十"}, {11, u"十一"}, {19, u"十九"},
                {20, u"二十"}, {21, u"廿一"}, {29, u"廿九"}, {30, u"三十"}};
    for (const auto& d : days)
        EXPECT_EQ(LunarCalendar::dayName(d.day), QString::fromUtf16(d.name)) << d.day;
    EXPECT_EQ(LunarCalendar::weekDayHead(0), QString::fromUtf16(u"日"));
    EXPECT_EQ(LunarCalendar::weekDayHead(6), QString::fromUtf16(u"六"));
}

TEST(CalendarMonth, February2024ShowsItsLunarDaysAndTheNewYearsMonthPicture)
{
    // 2024-02-01 is a Thursday and lunar 2023-12-22; the long twelfth month ends on the 9th
    // (day 30), and the 10th is the first day of the first month.
    const CalendarMonth month(2024, 2);
    EXPECT_EQ(month.days(), 29);
    EXPECT_EQ(month.firstWeekDay(), 4);
    for (int day = 1; day <= 29; ++day) {
        int expected = 0;
        if (day <= 9)
            expected = CalendarMonth::kFirstDayPicture + (21 + day) - 1;
        else if (day == 10)
            expected = CalendarMonth::kFirstMonthPicture; // month 1
        else
            expected = CalendarMonth::kFirstDayPicture + (day - 9) - 1;
        EXPECT_EQ(month.pictureOf(day), expected) << "day " << day;
    }
    // The leap second month of 2023 begins on 2023-03-22 with the picture of month 2.
    EXPECT_EQ(CalendarMonth(2023, 3).pictureOf(22), CalendarMonth::kFirstMonthPicture + 1);
    EXPECT_EQ(CalendarMonth(2023, 4).pictureOf(20), CalendarMonth::kFirstMonthPicture + 2);
}

TEST(CalendarMonth, PlacesAndFindsTheDays)
{
    const CalendarMonth month(2024, 2);
    EXPECT_EQ(month.numberPosition(1), QPoint(2 + 32 * 4, 26 + 2));
    EXPECT_EQ(month.picturePosition(1), QPoint(2 + 32 * 4 + 17, 26 + 2));
    EXPECT_EQ(month.numberPosition(29), QPoint(2 + 32 * 4, 26 + 20 * 4 + 2));
    EXPECT_EQ(month.selectionRect(3), QRect(2 + 32 * 6 - 1, 26, 30, 20));

    const struct
    {
        QPoint at;
        int day;
    } clicks[] = {
        {QPoint(10, 10), 0},               // title band
        {QPoint(10, 30), 0},               // Sunday of the first row, before the 1st
        {QPoint(4 * 32 + 5, 30), 1},       // Thursday of the first row
        {QPoint(5, 26 + 20 + 5), 4},       // Sunday of the second row
        {QPoint(4 * 32 + 5, 26 + 85), 29}, // last day
        {QPoint(5 * 32 + 5, 26 + 85), 0},  // after it
        {QPoint(5, 26 + 105), 0},          // below the last used row
    };
    for (const auto& click : clicks)
        EXPECT_EQ(month.dayAt(click.at), click.day) << click.at.x() << "," << click.at.y();
    EXPECT_EQ(CalendarMonth(2051, 1).days(), 0);
}
