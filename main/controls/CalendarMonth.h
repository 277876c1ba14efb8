#pragma once

#include <QPoint>
#include <QRect>

#include <array>

// The day grid of one Gregorian month as the calendar paints it: seven 32-pixel columns
// (Sunday first) and six 20-pixel rows below a title band, the 1st in the column of its week
// day, and for every day the picture of its lunar day (the lunar month's picture on the first
// day of a lunar month). Coordinates are relative to the calendar's client area.
// A value; any thread.
class CalendarMonth
{
public:
    static constexpr int kColumnWidth = 32;
    static constexpr int kRowHeight = 20;
    static constexpr int kGridTop = 26;
    static constexpr int kRows = 6;
    // Picture resources: lunar day d is kFirstDayPicture + d - 1, lunar month m is
    // kFirstMonthPicture + m - 1.
    static constexpr int kFirstDayPicture = 408;
    static constexpr int kFirstMonthPicture = 438;

    // A month within the calendar's range (1901-01 .. 2050-12); any other gives no days.
    CalendarMonth(int year, int month);

    int year() const { return m_year; }
    int month() const { return m_month; }
    int days() const { return m_days; }
    int firstWeekDay() const { return m_firstWeekDay; }

    int column(int day) const { return (m_firstWeekDay + day - 1) % 7; }
    int row(int day) const { return (m_firstWeekDay + day - 1) / 7; }
    // Top-left of the day number ("%2d"), and of its lunar picture.
    QPoint numberPosition(int day) const;
    QPoint picturePosition(int day) const;
    // The band filled behind the selected day.
    QRect selectionRect(int day) const;
    // The picture resource of a day of this month (0 for a day outside it).
    int pictureOf(int day) const;

    // The day under a point of the grid, or 0 for the title band, the cells before the 1st
    // and after the last day, and anything below the last used row.
    int dayAt(const QPoint& point) const;

private:
    int m_year;
    int m_month;
    int m_days = 0;
    int m_firstWeekDay = 0;
    std::array<int, 31> m_pictures{};
};
